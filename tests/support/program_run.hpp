// Runs one of the built programs as a separate process and captures what it
// did: exit status, standard output and standard error, kept apart.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace ravlin::testing {

// Every member has a default, so that a run names only what it changes.
struct RunOptions {
  std::filesystem::path working_folder{};  // where the program starts
  // RLIMIT_FSIZE, with SIGXFSZ at its default, as a user's shell leaves it.
  std::optional<rlim_t> file_size_limit{};
  std::optional<rlim_t> address_space_limit{};  // RLIMIT_AS, in bytes
  std::optional<rlim_t> open_files_limit{};     // RLIMIT_NOFILE
  // RLIMIT_STACK, whose soft limit is also each new thread's stack size.
  std::optional<rlim_t> stack_limit{};
  // Standard descriptors (0, 1, 2) the program starts without.
  std::vector<int> closed_descriptors{};
  std::optional<std::filesystem::path> input_file{};   // standard input; inherited without
  std::optional<std::filesystem::path> output_file{};  // standard output, instead of capturing it
  // A program still running after this long is killed, so that a run that
  // hangs fails its test instead of stopping the suite.
  std::chrono::milliseconds time_limit = std::chrono::seconds(60);
};

struct RunResult {
  int status = -1;         // exit status, or -1 when a signal ended the process
  int signal = 0;          // the signal that ended it, if one did
  bool timed_out = false;  // killed for running past the time limit
  std::string out;         // everything written to standard output
  std::string err;         // everything written to standard error
};

std::ostream& operator<<(std::ostream& stream, const RunResult& result);

// A program started and still running, for tests that act while it runs.
class RunningProgram {
 public:
  // Starts program with args (argv[1] on). Throws std::system_error when
  // the process cannot be started.
  RunningProgram(const std::filesystem::path& program, const std::vector<std::string>& args,
                 const RunOptions& options);
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;
  // Kills and waits for a process that wait() was not called for.
  ~RunningProgram();

  pid_t pid() const { return child_; }
  // Reads what it writes until it ends, and waits for its end; kills it
  // once it runs past its time limit.
  RunResult wait();

 private:
  pid_t child_ = -1;
  std::chrono::steady_clock::time_point deadline_;
  int out_ = -1;  // read ends of the pipes
  int err_ = -1;
  bool waited_ = false;
};

// Runs program with args (argv[1] on) and waits for it to end. Throws
// std::system_error when the process cannot be started.
RunResult run_program(const std::filesystem::path& program, const std::vector<std::string>& args,
                      const RunOptions& options);

}  // namespace ravlin::testing
