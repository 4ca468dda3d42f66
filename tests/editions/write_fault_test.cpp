// Writes to the BBS file that fail: the run ends with status 255, never 0,
// and the input stays whole under its backup name.
#include <csignal>
#include <tuple>

#include "program_test.hpp"

namespace ravlin::testing {
namespace {

// Larger than the program's output buffer, so writes fail part-way through
// the conversion, not only when the last bytes go out.
const Bytes large_screen = plain_text(std::size_t{600} * 1024);
const Bytes small_screen = from_text("Hi there\r\n");

struct FullDiskCase {
  const char* label;
  const Bytes* screen;
};

const FullDiskCase full_disk_cases[] = {
    {"SmallScreen", &small_screen},
    {"LargeScreen", &large_screen},
};

class FullDisk : public InScratch,
                 public ::testing::WithParamInterface<std::tuple<Edition, FullDiskCase>> {};

TEST_P(FullDisk, EndsWithStatus255) {
  const auto& [edition, full] = GetParam();
  folder.write("MENU.GBS", *full.screen);
  // A device under the BBS name: a link there would be refused.
  if (!folder.make_full_device("MENU.Bbs")) GTEST_SKIP() << "no device node can be made here";

  const RunResult result = run(edition, {"MENU.GBS"});

  EXPECT_EQ(result.status, 255) << result;
  EXPECT_EQ(result.out, edition.banner);
  EXPECT_EQ(result.err, "");
  EXPECT_TRUE(holds(folder, "MENU.Bak", *full.screen));
  EXPECT_FALSE(folder.read("MENU.GBS"));
}

INSTANTIATE_TEST_SUITE_P(, FullDisk,
                         ::testing::Combine(::testing::ValuesIn(both_editions),
                                            ::testing::ValuesIn(full_disk_cases)),
                         edition_and_label<FullDiskCase>);

// The programs see a size limit as a user's shell gives it, with SIGXFSZ at
// its default: a program that does not act on the signal is killed by it.
TEST(SizeLimitAsAShellGivesIt, KillsAProgramThatLeavesTheSignalAlone) {
  const ScratchFolder folder;
  const RunResult result = run_program("/bin/dd", {"if=/dev/zero", "of=out", "bs=1024", "count=64"},
                                       {.working_folder = folder.path(), .file_size_limit = 4096});

  EXPECT_EQ(result.signal, SIGXFSZ) << result;
}

// The conversion of plain text is the text itself, so its size is known.
struct SizeLimitCase {
  const char* label;
  rlim_t limit;
  int status;
};

const SizeLimitCase size_limit_cases[] = {
    {"HitEarly", rlim_t{64} * 1024, 255},
    {"HitByTheLastByte", large_screen.size() - 1, 255},
    {"JustEnough", large_screen.size(), 0},
};

class SizeLimit : public InScratch,
                  public ::testing::WithParamInterface<std::tuple<Edition, SizeLimitCase>> {};

TEST_P(SizeLimit, ShowsInTheStatus) {
  const auto& [edition, limited] = GetParam();
  folder.write("MENU.GBS", large_screen);

  const RunResult result = run_limited(edition, {"MENU.GBS"}, limited.limit);

  EXPECT_EQ(result.status, limited.status) << result;
  EXPECT_EQ(result.out, edition.banner);
  EXPECT_EQ(result.err, "");
  EXPECT_TRUE(holds(folder, "MENU.Bak", large_screen));
  // Everything up to the limit was written, in order.
  const Bytes allowed(large_screen.begin(),
                      large_screen.begin() + static_cast<std::ptrdiff_t>(limited.limit));
  EXPECT_TRUE(holds(folder, "MENU.Bbs", allowed));
}

INSTANTIATE_TEST_SUITE_P(, SizeLimit,
                         ::testing::Combine(::testing::ValuesIn(both_editions),
                                            ::testing::ValuesIn(size_limit_cases)),
                         edition_and_label<SizeLimitCase>);

}  // namespace
}  // namespace ravlin::testing
