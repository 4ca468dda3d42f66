// Both programs convert on the thread they start with. The BBS file here is
// a named pipe that the test opens but does not read yet, so the program
// stops in the middle of converting a large file, when the pipe is full;
// its thread count is read then, and the pipe drained afterwards.
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "program_test.hpp"

namespace ravlin::testing {
namespace {

// A field of /proc/PID/status ("Threads", "State"), or nothing when the
// process is gone.
std::optional<std::string> status_field(pid_t pid, const std::string& field) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with(field + ":")) {
      const std::size_t value = line.find_first_not_of(" \t", field.size() + 1);
      return value == std::string::npos ? "" : line.substr(value);
    }
  }
  return std::nullopt;
}

class OneThread : public InScratch, public ::testing::WithParamInterface<Edition> {};

TEST_P(OneThread, WhileConvertingALargeFile) {
  const Bytes large = plain_text(std::size_t{8} * 1024 * 1024);
  folder.write("MENU.GBS", large);
  const std::string pipe_path = (folder / "MENU.Bbs").string();
  ASSERT_EQ(::mkfifo(pipe_path.c_str(), 0600), 0);
  // Opened first without blocking, so that the program's open finds a reader.
  const int pipe = ::open(pipe_path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(pipe, 0);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  const std::string program = GetParam().program;
  const std::string input = (folder / "MENU.GBS").string();
  char* const argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(input.c_str()),
                        nullptr};
  pid_t pid = 0;
  ASSERT_EQ(::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ), 0);
  posix_spawn_file_actions_destroy(&actions);

  // Wait until the program sleeps in a write to the full pipe.
  std::optional<std::string> threads;
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < give_up) {
    const auto state = status_field(pid, "State");
    if (state && state->starts_with("S")) {
      threads = status_field(pid, "Threads");
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }

  // Drain the pipe so that the program can finish.
  ::fcntl(pipe, F_SETFL, 0);
  std::size_t drained = 0;
  char buffer[65536];
  for (;;) {
    const ssize_t got = ::read(pipe, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    drained += static_cast<std::size_t>(got);
  }
  ::close(pipe);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);

  EXPECT_EQ(threads, "1");
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(drained, large.size());  // plain text converts to itself
}

INSTANTIATE_TEST_SUITE_P(, OneThread, ::testing::ValuesIn(both_editions), label_name);

}  // namespace
}  // namespace ravlin::testing
