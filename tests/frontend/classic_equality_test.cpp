// The BBS bytes are the classic editions' for the same input, whatever the
// number of jobs; and the filter form gives the same bytes.
#include <regex>
#include <string>
#include <tuple>
#include <vector>

#include "frontend_test.hpp"

namespace ravlin::testing {
namespace {

struct Screen {
  const char* label;
  Bytes bytes;
};

// Hand-made screens, generated art of several sizes (lines longer than a
// read included), and inputs that fail in one edition or both.
std::vector<Screen> screens() {
  std::vector<Screen> all;
  for (const char* name : {"ROAD", "MENU", "CARRY", "WIDE", "BROKEN"}) {
    all.push_back({name, read_screen_fixture(std::string(name) + ".GBS")});
  }
  all.push_back({"ArtSmall", art_screen(21, 2'000)});
  all.push_back({"ArtMedium", art_screen(22, 40'000)});
  all.push_back({"ArtLarge", art_screen(23, 700'000)});
  all.push_back({"SaveAndRestore", from_text("a\x1B[sb\r\nc\x1B[ud\r\n")});  // 1.1 refuses
  all.push_back({"EndOfFileByte", from_text("before\x1A after")});
  all.push_back({"Empty", {}});
  all.push_back({"LongLineWithoutEnd", Bytes(3000, 'x')});
  return all;
}

class SameAsClassic : public RavlinTest, public ::testing::WithParamInterface<Classic> {};

TEST_P(SameAsClassic, EveryScreenGivesTheClassicBytesOrItsMessage) {
  const Classic& classic = GetParam();
  const std::vector<Screen> all = screens();
  for (const Screen& screen : all)
    folder.write(std::string("in/") + screen.label + ".ans", screen.bytes);

  const RunResult result = ravlin({"convert", "-e", classic.edition, "-o", "out", "in"});

  for (const Screen& screen : all) {
    const ClassicResult expected = convert_with_classic(classic, screen.bytes);
    const std::string bbs = std::string("out/") + screen.label + ".Bbs";
    if (expected.status == 0) {
      EXPECT_TRUE(holds(folder, bbs, expected.bbs)) << screen.label;
    } else {
      EXPECT_FALSE(folder.read(bbs)) << screen.label;
      std::string message = expected.console;
      if (message.ends_with('\n')) message.pop_back();
      EXPECT_NE(result.err.find(std::string("ravlin: in/") + screen.label +
                                ".ans: failed: " + message + " ("),
                std::string::npos)
          << screen.label << ": " << result.err;
    }
  }
}

TEST_P(SameAsClassic, StandardInputToStandardOutput) {
  const Classic& classic = GetParam();
  const Bytes art = art_screen(31, 300'000);
  folder.write("ART.ans", art);
  RunOptions filter;
  filter.input_file = folder / "ART.ans";

  const RunResult result = ravlin({"convert", "-e", classic.edition, "-"}, filter);

  EXPECT_EQ(result.status, 0) << result.status << " " << result.err;
  EXPECT_EQ(result.err, "");  // a filter says nothing when all is well
  const ClassicResult expected = convert_with_classic(classic, art);
  EXPECT_EQ(from_text(result.out), expected.bbs);
  EXPECT_EQ(entries_under(folder.path()), std::vector<std::string>{"ART.ans"});
}

INSTANTIATE_TEST_SUITE_P(, SameAsClassic, ::testing::Values(classic_1_2, classic_1_1), label_name);

TEST_F(RavlinTest, FilterParseErrorFailsWithTheMessage) {
  folder.write("BAD.ans", from_text("fine\r\n\x1B[?7h"));
  RunOptions filter;
  filter.input_file = folder / "BAD.ans";

  const RunResult result = ravlin({"convert", "-e", "1.2", "-"}, filter);

  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err,
            "ravlin: standard input: failed: Unknown ANSI command, line 2 (ESC [ ? 7 h)\n");
}

// A collection with every kind of result, converted in two scratch folders
// that are alike: one job and eight give the same files, the same report
// and the same messages.
class JobCounts : public ::testing::Test {
 protected:
  static void fill(const ScratchFolder& scratch) {
    for (int i = 0; i < 60; ++i) {
      const std::string pack = "art/pack" + std::to_string(i % 7) + "/";
      scratch.write(pack + "S" + std::to_string(i) + (i % 2 == 0 ? ".ans" : ".ANS"),
                    art_screen(100 + i, 500 + 3000 * static_cast<std::size_t>(i % 11)));
    }
    scratch.write("art/big/HUGE.ans", art_screen(5, 900'000));
    scratch.write("art/pack1/FAIL.ans", from_text("x\x1B[?25l"));
    scratch.write("art/pack2/TWIN.ans", from_text("a"));
    scratch.write("art/pack2/TWIN.ANS", from_text("b"));
    scratch.write("out/pack3/S3.Bbs", from_text("older"));  // skipped
  }

  static RunResult convert(const ScratchFolder& scratch, const char* jobs) {
    return run_program(
        ravlin_program,
        {"convert", "-e", "1.2", "-j", jobs, "-o", "out", "--report", "report.tsv", "art"},
        {.working_folder = scratch.path()});
  }

  // The summary's last field is the time taken.
  static std::string without_time(const std::string& err) {
    return std::regex_replace(err, std::regex("[0-9.]+ s,"), "s,");
  }
};

TEST_F(JobCounts, OneJobAndEightGiveTheSameEverything) {
  const ScratchFolder one;
  const ScratchFolder eight;
  fill(one);
  fill(eight);

  const RunResult with_one = convert(one, "1");
  const RunResult with_eight = convert(eight, "8");

  EXPECT_EQ(with_one.status, 1) << with_one;
  EXPECT_EQ(with_eight.status, 1) << with_eight;
  EXPECT_EQ(without_time(with_one.err), without_time(with_eight.err));
  EXPECT_NE(with_one.err.find("64 files: 60 converted, 3 failed, 1 skipped,"), std::string::npos)
      << with_one.err;
  EXPECT_EQ(snapshot(one), snapshot(eight));  // the report and every BBS file
  const Bytes report = one.read("report.tsv").value_or(Bytes{});
  EXPECT_EQ(read_report(std::string(report.begin(), report.end())).size(), 65U);
}

}  // namespace
}  // namespace ravlin::testing
