// The progress line: drawn and rewritten in place while standard error is
// a terminal, erased before the summary; nothing of it otherwise or with -q.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "frontend_test.hpp"

namespace ravlin::testing {
namespace {

constexpr const char* script_program = "/usr/bin/script";
constexpr std::string_view erase = "\r\x1B[K";

class Progress : public RavlinTest {
 protected:
  void SetUp() override {
    for (int i = 0; i < 23; ++i) {
      folder.write("art/S" + std::to_string(i) + ".ans", art_screen(70 + i, 20'000));
    }
    ASSERT_EQ(::mkfifo((folder / "PIPE.ans").c_str(), 0600), 0);
  }

  // Runs program with args while feeding the named pipe, the first input,
  // slowly, so that the run lasts for several redraws, a tenth of a second
  // apart, however fast the build.
  RunResult run_fed(const std::filesystem::path& program, const std::vector<std::string>& args) {
    const int pipe_fd = ::open((folder / "PIPE.ans").c_str(), O_RDWR | O_CLOEXEC);
    EXPECT_GE(pipe_fd, 0);
    RunOptions in_folder;
    in_folder.working_folder = folder.path();
    RunningProgram running(program, args, in_folder);
    const Bytes piece = art_screen(90, 2'000);
    for (int i = 0; i < 6; ++i) {
      EXPECT_EQ(::write(pipe_fd, piece.data(), piece.size()), static_cast<ssize_t>(piece.size()));
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ::close(pipe_fd);
    return running.wait();
  }

  // With a terminal as standard output and standard error.
  RunResult on_a_terminal(const std::string& options) {
    const std::string command =
        std::string(ravlin_program) + " convert -j 1 " + options + " PIPE.ans art";
    return run_fed(script_program, {"-q", "-e", "-c", command, "/dev/null"});
  }
};

TEST_F(Progress, OnATerminalRedrawnInPlaceAndErasedBeforeTheSummary) {
  if (::access(script_program, X_OK) != 0) GTEST_SKIP() << "no " << script_program;

  const RunResult result = on_a_terminal("-o out");

  EXPECT_EQ(result.status, 0) << result;
  const std::string& screen = result.out;
  EXPECT_TRUE(screen.starts_with(std::string(erase) + "ravlin: ")) << screen;
  const std::string draw = std::string(erase) + "ravlin: ";
  std::size_t draws = 0;
  for (auto at = screen.find(draw); at != std::string::npos; at = screen.find(draw, at + 1)) {
    ++draws;
    const std::string line = screen.substr(at, screen.find(erase, at + 1) - at);
    EXPECT_NE(line.find("/24 files, "), std::string::npos) << line;
  }
  EXPECT_GE(draws, 2U) << screen;
  const auto summary = screen.find("24 files: 24 converted, 0 failed, 0 skipped,");
  ASSERT_NE(summary, std::string::npos) << screen;
  EXPECT_EQ(screen.rfind(erase, summary), summary - erase.size()) << screen;
  EXPECT_EQ(screen.find('\n'), screen.size() - 1) << "one line, rewritten: " << screen;
}

TEST_F(Progress, NotWithQuiet) {
  if (::access(script_program, X_OK) != 0) GTEST_SKIP() << "no " << script_program;

  const RunResult result = on_a_terminal("-q -o out");

  EXPECT_EQ(result.status, 0) << result;
  EXPECT_EQ(result.out, "");
}

TEST_F(Progress, NotWhenStandardErrorIsNoTerminal) {
  const RunResult result =
      run_fed(ravlin_program, {"convert", "-j", "1", "-o", "out", "PIPE.ans", "art"});

  EXPECT_EQ(result.status, 0) << result;
  EXPECT_TRUE(result.err.starts_with("24 files: 24 converted,")) << result.err;
  EXPECT_EQ(result.err.find_first_of("\r\x1B"), std::string::npos) << result.err;
}

}  // namespace
}  // namespace ravlin::testing
