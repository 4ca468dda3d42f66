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
  // The read end, which the caller closes from now on.
  int release_read() { return std::exchange(ends_[0], -1); }
  void close_write() { close_end(ends_[1]); }

 private:
  static void close_end(int& fd) {
    if (fd >= 0) ::close(std::exchange(fd, -1));
  }
  std::array<int, 2> ends_{-1, -1};
};

// Descriptors the child takes as its standard streams, opened before the fork.
struct ChildStreams {
  int in;  // -1: inherited
  int out;
  int err;
};

// In the child, between fork and exec: only async-signal-safe calls.
[[noreturn]] void start_child(const char* program, char* const* argv, const char* folder,
                              const RunOptions& options, const ChildStreams& streams) {
  if (streams.in >= 0 && ::dup2(streams.in, STDIN_FILENO) < 0) ::_exit(126);
  if (::dup2(streams.out, STDOUT_FILENO) < 0 || ::dup2(streams.err, STDERR_FILENO) < 0) {
    ::_exit(126);
  }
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
  if (options.open_files_limit) {
    const rlimit limit{*options.open_files_limit, *options.open_files_limit};
    if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) ::_exit(126);
  }
  if (options.stack_limit) {
    const rlimit limit{*options.stack_limit, *options.stack_limit};
    if (::setrlimit(RLIMIT_STACK, &limit) != 0) ::_exit(126);
  }
  ::execv(program, argv);
  ::_exit(127);
}

// Opens one of the child's standard streams from a file, or nothing.
int open_stream(const std::optional<std::filesystem::path>& file, int flags) {
  if (!file) return -1;
  const int fd = ::open(file->c_str(), flags | O_CLOEXEC, 0666);
  if (fd < 0) throw_errno("open");
  return fd;
}

// Milliseconds left until deadline, for poll: 0 once it has passed.
int milliseconds_until(std::chrono::steady_clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
      deadline - std::chrono::steady_clock::now());
  return static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
}

// Appends what the ready pipes hold to their texts; returns how many of
// them were closed by the child, and are no longer watched.
int read_ready(std::array<pollfd, 2>& fds, const std::array<std::string*, 2>& texts) {
  int closed = 0;
  for (std::size_t i = 0; i < fds.size(); ++i) {
    if (fds[i].fd < 0 || fds[i].revents == 0) continue;
    std::array<char, 4096> buffer;
    const ssize_t got = ::read(fds[i].fd, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      fds[i].fd = -1;
      ++closed;
    } else {
      texts[i]->append(buffer.data(), static_cast<std::size_t>(got));
    }
  }
  return closed;
}

// Reads the pipes still open until the child has closed them, so that
// neither fills up. A child still running at the deadline is killed; its
// pipes then close.
void collect(pid_t child, int out, int err, std::chrono::steady_clock::time_point deadline,
             RunResult& result) {
  std::array<pollfd, 2> fds{{{out, POLLIN, 0}, {err, POLLIN, 0}}};
  const std::array<std::string*, 2> texts{&result.out, &result.err};
  int open = 0;
  for (const pollfd& fd : fds) open += fd.fd >= 0 ? 1 : 0;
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
    open -= read_ready(fds, texts);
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

void close_fd(int& fd) {
  if (fd >= 0) ::close(std::exchange(fd, -1));
}

}  // namespace

std::ostream& operator<<(std::ostream& stream, const RunResult& result) {
  stream << "status " << result.status;
  if (result.signal != 0) stream << " (signal " << result.signal << ")";
  if (result.timed_out) stream << " (killed: ran too long)";
  return stream << ", stdout \"" << result.out << "\", stderr \"" << result.err << "\"";
}

RunningProgram::RunningProgram(const std::filesystem::path& program,
                               const std::vector<std::string>& args, const RunOptions& options)
    : deadline_(std::chrono::steady_clock::now() + options.time_limit) {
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
  int in = open_stream(options.input_file, O_RDONLY);
  int out_file = open_stream(options.output_file, O_WRONLY | O_CREAT | O_TRUNC);
  child_ = ::fork();
  if (child_ < 0) {
    close_fd(in);
    close_fd(out_file);
    throw_errno("fork");
  }
  if (child_ == 0) {
    start_child(program_path.c_str(), argv.data(), folder.c_str(), options,
                {in, out_file >= 0 ? out_file : out.write_end(), err.write_end()});
  }
  close_fd(in);
  close_fd(out_file);
  out_ = options.output_file ? -1 : out.release_read();
  err_ = err.release_read();
}

RunningProgram::~RunningProgram() {
  if (!waited_ && child_ > 0) {
    ::kill(child_, SIGKILL);
    int status = 0;
    ::waitpid(child_, &status, 0);
  }
  close_fd(out_);
  close_fd(err_);
}

RunResult RunningProgram::wait() {
  RunResult result;
  collect(child_, out_, err_, deadline_, result);
  close_fd(out_);
  close_fd(err_);
  wait_for(child_, deadline_, result);
  waited_ = true;
  return result;
}

RunResult run_program(const std::filesystem::path& program, const std::vector<std::string>& args,
                      const RunOptions& options) {
  return RunningProgram(program, args, options).wait();
}

}  // namespace ravlin::testing
