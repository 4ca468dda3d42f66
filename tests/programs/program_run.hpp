// Runs one of the built programs as a separate process and captures what it
// did: exit status, standard output and standard error, kept apart.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace ravlin::testing {

struct RunOptions {
  std::filesystem::path working_folder;     // where the program starts
  std::optional<rlim_t> file_size_limit{};  // RLIMIT_FSIZE, with SIGXFSZ ignored
  // With the file-size limit, SIGXFSZ is left as a user has it (killing
  // the process) instead: for a program that ignores it itself.
  bool file_size_signal_kept = false;
  std::optional<std::filesystem::path> input_file{};   // standard input; inherited without
  std::optional<std::filesystem::path> output_file{};  // standard output, instead of capturing it
  std::optional<rlim_t> open_files_limit{};            // RLIMIT_NOFILE
};

struct RunResult {
  int status = -1;  // exit status, or -1 when a signal ended the process
  int signal = 0;   // the signal that ended it, if one did
  std::string out;  // everything written to standard output
  std::string err;  // everything written to standard error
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
  // Reads what it writes until it ends, and waits for its end.
  RunResult wait();

 private:
  pid_t child_ = -1;
  int out_ = -1;  // read ends of the pipes
  int err_ = -1;
  bool waited_ = false;
};

// Runs program with args (argv[1] on) and waits for it to end. Throws
// std::system_error when the process cannot be started.
RunResult run_program(const std::filesystem::path& program, const std::vector<std::string>& args,
                      const RunOptions& options);

}  // namespace ravlin::testing
