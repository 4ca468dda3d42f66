#include "program_run.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <system_error>
#include <utility>

namespace ravlin::testing {

namespace {

[[noreturn]] void throw_errno(const char* what) {
  throw std::system_error(errno, std::generic_category(), what);
}

class Pipe {
 public:
  Pipe() {
    if (::pipe2(ends_.data(), O_CLOEXEC) != 0) throw_errno("pipe2");
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;
  ~Pipe() {
    close_read();
    close_write();
  }
  int read_end() const { return ends_[0]; }
  int write_end() const { return ends_[1]; }
  void close_read() { close_end(ends_[0]); }
  void close_write() { close_end(ends_[1]); }

 private:
  static void close_end(int& fd) {
    if (fd >= 0) ::close(std::exchange(fd, -1));
  }
  std::array<int, 2> ends_{-1, -1};
};

// In the child, between fork and exec: only async-signal-safe calls.
[[noreturn]] void start_child(const char* program, char* const* argv, const char* folder,
                              const RunOptions& options, int out, int err) {
  if (::dup2(out, STDOUT_FILENO) < 0 || ::dup2(err, STDERR_FILENO) < 0) ::_exit(126);
  if (::chdir(folder) != 0) ::_exit(126);
  for (const int fd : options.closed_descriptors) ::close(fd);
  if (options.file_size_limit) {
    const rlimit limit{*options.file_size_limit, *options.file_size_limit};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(126);
    // Whatever this test process does with the signal, the program starts
    // with the default, which kills it at the limit unless it acts.
    ::signal(SIGXFSZ, SIG_DFL);
  }
  if (options.address_space_limit) {
    const rlimit limit{*options.address_space_limit, *options.address_space_limit};
    if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(126);
  }
  ::execv(program, argv);
  ::_exit(127);
}

// Milliseconds left until deadline, for poll: 0 once it has passed.
int milliseconds_until(std::chrono::steady_clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
      deadline - std::chrono::steady_clock::now());
  return static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
}

// Reads both pipes until the child has closed them, so that neither fills
// up. A child still running at the deadline is killed; its pipes then close.
void collect(pid_t child, Pipe& out, Pipe& err, std::chrono::steady_clock::time_point deadline,
             RunResult& result) {
  std::array<pollfd, 2> fds{{{out.read_end(), POLLIN, 0}, {err.read_end(), POLLIN, 0}}};
  std::array<std::string*, 2> texts{&result.out, &result.err};
  int open = 2;
  while (open > 0) {
    const int ready =
        ::poll(fds.data(), fds.size(), result.timed_out ? -1 : milliseconds_until(deadline));
    if (ready < 0) {
      if (errno == EINTR) continue;
      throw_errno("poll");
    }
    if (ready == 0) {
      ::kill(child, SIGKILL);
      result.timed_out = true;
      continue;
    }
    for (std::size_t i = 0; i < fds.size(); ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      std::array<char, 4096> buffer;
      const ssize_t got = ::read(fds[i].fd, buffer.data(), buffer.size());
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) {
        fds[i].fd = -1;
        --open;
      } else {
        texts[i]->append(buffer.data(), static_cast<std::size_t>(got));
      }
    }
  }
}

// A child that closed its standard output and error can still run on, so
// the deadline holds here too.
void wait_for(pid_t child, std::chrono::steady_clock::time_point deadline, RunResult& result) {
  int status = 0;
  for (;;) {
    const pid_t ended = ::waitpid(child, &status, result.timed_out ? 0 : WNOHANG);
    if (ended == child) break;
    if (ended < 0) {
      if (errno == EINTR) continue;
      throw_errno("waitpid");
    }
    if (milliseconds_until(deadline) == 0) {
      ::kill(child, SIGKILL);
      result.timed_out = true;
    } else {
      ::usleep(1000);
    }
  }
  if (WIFEXITED(status)) {
    result.status = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    result.signal = WTERMSIG(status);
  }
}

}  // namespace

std::ostream& operator<<(std::ostream& stream, const RunResult& result) {
  stream << "status " << result.status;
  if (result.signal != 0) stream << " (signal " << result.signal << ")";
  if (result.timed_out) stream << " (killed: ran too long)";
  return stream << ", stdout \"" << result.out << "\", stderr \"" << result.err << "\"";
}

RunResult run_program(const std::filesystem::path& program, const std::vector<std::string>& args,
                      const RunOptions& options) {
  // Everything the child needs is prepared before the fork.
  const std::string program_path = program.string();
  const std::string folder = options.working_folder.string();
  std::vector<std::string> words{program_path};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  argv.reserve(words.size() + 1);
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  Pipe out;
  Pipe err;
  const pid_t child = ::fork();
  if (child < 0) throw_errno("fork");
  if (child == 0) {
    start_child(program_path.c_str(), argv.data(), folder.c_str(), options, out.write_end(),
                err.write_end());
  }
  out.close_write();
  err.close_write();
  const auto deadline = std::chrono::steady_clock::now() + options.time_limit;
  RunResult result;
  collect(child, out, err, deadline, result);
  wait_for(child, deadline, result);
  return result;
}

}  // namespace ravlin::testing
