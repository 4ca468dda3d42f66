// Runs started with standard input, output or error closed: the report and
// the BBS files must not take their places, or a line for the console, or
// the screen converted from standard input, would be written into them.
#include <string>
#include <vector>

#include "frontend_test.hpp"

namespace ravlin::testing {
namespace {

const Bytes menu = read_screen_fixture("MENU.GBS");
const Bytes unknown_command = from_text("AB\x1B[?7h");

struct ClosedCase {
  const char* label;
  std::vector<int> closed;
  bool from_standard_input;  // "-" with MENU.GBS as standard input, else the folder art
};

const ClosedCase closed_cases[] = {
    {"ErrorClosed", {2}, false},
    {"AllThreeClosed", {0, 1, 2}, false},
    {"OutputClosedFilteringStandardInput", {1}, true},
    {"OutputAndErrorClosedFilteringStandardInput", {1, 2}, true},
};

class ClosedStandardDescriptors : public RavlinTest,
                                  public ::testing::WithParamInterface<ClosedCase> {};

TEST_P(ClosedStandardDescriptors, KeepTheReportAndTheBbsFilesClean) {
  const ClosedCase& run = GetParam();
  folder.write("art/A.ans", menu);
  folder.write("art/B.ans", unknown_command);
  folder.write("art/C.ans", menu);
  folder.write("MENU.GBS", menu);
  RunOptions options{.closed_descriptors = run.closed};
  if (run.from_standard_input) options.input_file = folder / "MENU.GBS";

  const RunResult result = ravlin({"convert", "-e", "1.2", "-j", "2", "--report", "report.tsv",
                                   run.from_standard_input ? "-" : "art"},
                                  options);

  const Rows rows = read_report(text_of("report.tsv"));
  ASSERT_FALSE(rows.empty()) << result;
  EXPECT_EQ(rows[0][0], "path") << text_of("report.tsv");
  if (run.from_standard_input) {
    EXPECT_EQ(result.status, 0) << result;
    EXPECT_EQ(rows.size(), 2U) << text_of("report.tsv");
    return;
  }
  EXPECT_EQ(result.status, 1) << result;
  EXPECT_EQ(rows.size(), 4U) << text_of("report.tsv");
  const Bytes expected = convert_with_classic(classic_1_2, menu).bbs;
  EXPECT_TRUE(holds(folder, "art/A.Bbs", expected));
  EXPECT_TRUE(holds(folder, "art/C.Bbs", expected));
  EXPECT_FALSE(folder.read("art/B.Bbs"));
}

INSTANTIATE_TEST_SUITE_P(, ClosedStandardDescriptors, ::testing::ValuesIn(closed_cases),
                         label_name);

}  // namespace
}  // namespace ravlin::testing
