// Runs short of what the system gives: threads that cannot all start, a
// tree deeper than the stack and the open-file limit would allow a walk
// that recursed or held each level open.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include "frontend_test.hpp"

namespace ravlin::testing {
namespace {

// Runs ravlin under limits on address space, stack and open files, and checks that the work is
// still done in full. The tests write their input into the fixture's folder, pass a RunOptions
// with the limits to ravlin(), then check the exit status and the files left behind; the bytes
// expected of a conversion come from convert_with_classic. DeepChain builds the tree for the last
// test and must outlive the run, since its open descriptor is the way back to the file converted
// at the bottom.
constexpr rlim_t megabyte = rlim_t{1024} * 1024;

const Bytes menu = read_screen_fixture("MENU.GBS");

struct ThreadCase {
  const char* label;
  RunOptions limits;
};

// Each thread reserves a stack of RLIMIT_STACK's size: with 200 wanted,
// an address-space limit lets some start; a stack larger than the limit,
// none.
const ThreadCase thread_cases[] = {
    {"SomeStart", {.address_space_limit = 400 * megabyte}},
    {"NoneStarts", {.address_space_limit = 600 * megabyte, .stack_limit = 1024 * megabyte}},
};

class ThreadsShort : public RavlinTest, public ::testing::WithParamInterface<ThreadCase> {};

TEST_P(ThreadsShort, TheThreadsThatStartConvertAndTheRunIsReported) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizers' shadow memory does not fit under an address-space limit";
#endif
  constexpr int file_count = 40;
  for (int i = 0; i < file_count; ++i) folder.write("art/S" + std::to_string(i) + ".ans", menu);

  const RunResult result = ravlin(
      {"convert", "-e", "1.2", "-j", "200", "--report", "report.tsv", "art"}, GetParam().limits);

  EXPECT_EQ(result.status, 0) << result;
  EXPECT_NE(result.err.find("40 files: 40 converted, 0 failed, 0 skipped,"), std::string::npos)
      << result;
  const Rows rows = read_report(text_of("report.tsv"));
  // The header is a row too, so 40 files make 41 rows.
  EXPECT_EQ(rows.size(), file_count + 1U) << text_of("report.tsv");
  const Bytes expected = convert_with_classic(classic_1_2, menu).bbs;
  for (int i = 0; i < file_count; ++i) {
    EXPECT_TRUE(holds(folder, "art/S" + std::to_string(i) + ".Bbs", expected)) << i;
  }
}

INSTANTIATE_TEST_SUITE_P(, ThreadsShort, ::testing::ValuesIn(thread_cases), label_name);

using RenderThreadsShort = RavlinTest;

TEST_F(RenderThreadsShort, NoThreadStartsAndTheProgramsOwnThreadDraws) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizers' shadow memory does not fit under an address-space limit";
#endif
  folder.write("MENU.GBS", menu);

  // Index 1 is NoneStarts: a change to the order of thread_cases changes the limits this test runs
  // under.
  const RunResult result = ravlin({"render", "-j", "4", "MENU.GBS"}, thread_cases[1].limits);

  EXPECT_EQ(result.status, 0) << result;
  EXPECT_TRUE(folder.read("MENU.GBS.png"));
}

// A chain of folders "d/d/.../d" too long for any path, made, read and
// removed one folder at a time.
class DeepChain {
 public:
  // The folder top must exist already. Each level is made relative to the descriptor of the one
  // above, which is closed once the child has been tried, so the chain holds at most two
  // descriptors at a time. A failed step leaves -1, which ends the loop and makes ok() false.
  DeepChain(const std::filesystem::path& top, int depth) : top_(top) {
    int fd = ::open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (int level = 0; level < depth && fd >= 0; ++level) {
      const int child = ::mkdirat(fd, "d", 0777) == 0
                            ? ::openat(fd, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                            : -1;
      ::close(fd);
      fd = child;
    }
    bottom_ = fd;
  }
  // A copy would close the same descriptor and take the same tree apart a second time.
  DeepChain(const DeepChain&) = delete;
  DeepChain& operator=(const DeepChain&) = delete;
  // Lifts each folder to the top before it is removed, so that no path is
  // ever long.
  ~DeepChain() {
    if (bottom_ >= 0) ::close(bottom_);
    const std::filesystem::path parent = top_.parent_path();
    const std::filesystem::path lifted = parent / "lifted";
    const std::filesystem::path next = parent / "next";
    // The names "lifted" and "next" must be free in the parent folder. Each round empties lifted
    // of files, moves its "d" out to next, removes lifted, and gives next the name lifted. At the
    // bottom there is no "d", so the rename fails, and the loop ends after the last rmdir.
    std::filesystem::rename(top_, lifted);
    for (;;) {
      std::error_code error;
      for (const auto& entry : std::filesystem::directory_iterator(lifted)) {
        if (entry.path().filename() != "d") std::filesystem::remove(entry.path(), error);
      }
      const bool deeper = ::rename((lifted / "d").c_str(), next.c_str()) == 0;
      ::rmdir(lifted.c_str());
      if (!deeper) break;
      std::filesystem::rename(next, lifted);
    }
  }

  bool ok() const { return bottom_ >= 0; }
  void write_at_bottom(const std::string& name, const Bytes& bytes) const {
    const int fd = ::openat(bottom_, name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::close(fd);
  }
  std::optional<Bytes> read_at_bottom(const std::string& name) const {
    const int fd = ::openat(bottom_, name.c_str(), O_RDONLY | O_CLOEXEC);
    // A file that was not written gives nullopt, which differs from an empty file and from any
    // expected bytes.
    if (fd < 0) return std::nullopt;
    Bytes bytes;
    std::uint8_t block[4096];
    for (ssize_t got; (got = ::read(fd, block, sizeof block)) > 0;) {
      bytes.insert(bytes.end(), block, block + got);
    }
    ::close(fd);
    return bytes;
  }

 private:
  std::filesystem::path top_;
  int bottom_ = -1;
};

using DeepTree = RavlinTest;

TEST_F(DeepTree, TwelveThousandLevelsAreWalkedAndConverted) {
  folder.make_folder("art");
  folder.write("art/TOP.ans", menu);
  folder.make_folder("art/chain");
  // At two bytes a level, "d/", the path down is about 24,000 bytes, far beyond the 4096 that
  // Linux takes in one call.
  const DeepChain chain(folder / "art/chain", 12'000);
  ASSERT_TRUE(chain.ok());
  chain.write_at_bottom("DEEP.ans", menu);
  RunOptions limits;
  limits.open_files_limit = 64;

  const RunResult result = ravlin({"convert", "-e", "1.2", "-q", "art"}, limits);

  // A stack overflow would end the program by a signal, so that is checked apart from the status.
  // The error text is cut because one message could hold a path of 24,000 bytes.
  EXPECT_EQ(result.signal, 0) << result.err.substr(0, 2000);
  EXPECT_EQ(result.status, 0) << result.err.substr(0, 2000);
  const Bytes expected = convert_with_classic(classic_1_2, menu).bbs;
  EXPECT_EQ(chain.read_at_bottom("DEEP.Bbs"), expected);
  EXPECT_TRUE(holds(folder, "art/TOP.Bbs", expected));
}

}  // namespace
}  // namespace ravlin::testing
