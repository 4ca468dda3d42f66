// Files of several megabytes, many times the program's read and write
// blocks: converted whole in constant memory, with the same BBS file,
// console and status as a small file, also when it stops early or writes
// fail.
#include <algorithm>
#include <tuple>

#include "program_test.hpp"

namespace ravlin::testing {
namespace {

const Bytes large_text = plain_text(std::size_t{3} * 1024 * 1024);
const Bytes early_text = plain_text(std::size_t{5} * 1024);

std::string line_after(const Bytes& text) {
  return std::to_string(std::count(text.begin(), text.end(), '\n') + 1);
}

const EndCase large_cases[] = {
    {"WholeFileConverted", large_text, large_text, "", 0},
    {"ErrorNearTheEnd", large_text + from_text("Z\x1b[K") + early_text, large_text + from_text("Z"),
     "Unknown ANSI command, line " + line_after(large_text) + "\n", 1},
    {"ErrorNearTheStart", early_text + from_text("\x1b[1;2;3;4;5m") + large_text, early_text,
     "Too complicated, line " + line_after(early_text), 1},
    {"EndOfInputByteMidway", large_text + from_hex("41 1A 42") + large_text,
     large_text + from_hex("41"), "", 0},
};

class LargeFile : public EndTest,
                  public ::testing::WithParamInterface<std::tuple<Edition, EndCase>> {};

TEST_P(LargeFile, ConvertsAsASmallFileWould) {
  const auto& [edition, large] = GetParam();
  convert_and_check(edition, large);
}

INSTANTIATE_TEST_SUITE_P(, LargeFile,
                         ::testing::Combine(::testing::ValuesIn(both_editions),
                                            ::testing::ValuesIn(large_cases)),
                         edition_and_label<EndCase>);

class LargeFileFault : public InScratch, public ::testing::WithParamInterface<Edition> {};

TEST_P(LargeFileFault, FullDiskEndsWithStatus255) {
  folder.write("MENU.GBS", large_text);
  // A device under the BBS name: a link there would be refused.
  if (!folder.make_full_device("MENU.Bbs")) GTEST_SKIP() << "no device node can be made here";

  const RunResult result = run(GetParam(), {"MENU.GBS"});

  EXPECT_EQ(result.status, 255) << result;
  EXPECT_EQ(result.err, "");
  EXPECT_TRUE(holds(folder, "MENU.Bak", large_text));
}

TEST_P(LargeFileFault, SizeLimitKeepsWhatFits) {
  const rlim_t limit = 1536 * 1024 + 7;
  folder.write("MENU.GBS", large_text);

  const RunResult result = run_limited(GetParam(), {"MENU.GBS"}, limit);

  EXPECT_EQ(result.status, 255) << result;
  EXPECT_EQ(result.err, "");
  EXPECT_TRUE(
      holds(folder, "MENU.Bbs",
            Bytes(large_text.begin(), large_text.begin() + static_cast<std::ptrdiff_t>(limit))));
}

INSTANTIATE_TEST_SUITE_P(, LargeFileFault, ::testing::ValuesIn(both_editions), label_name);

}  // namespace
}  // namespace ravlin::testing
