// The command line, and the old files a run replaces.
#include "program_test.hpp"

namespace ravlin::testing {
namespace {

using CommandLine = EachEdition;

TEST_P(CommandLine, NoArgumentPrintsUsage) {
  const RunResult result = run({});

  EXPECT_EQ(result.status, 1) << result;
  // The usage text follows the banner on standard output, not standard error, though the status is
  // 1. The comparison is exact, down to the second line feed after each CR LF.
  EXPECT_EQ(result.out, std::string(edition().banner) +
                            "Converts GBS files into BBS files using Tarnel optimized video "
                            "controls.\r\n\nUSAGE: Ravlin <filename>\r\n\n");
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(snapshot(folder), Snapshot{});
}

TEST_P(CommandLine, ArgumentsAfterTheFirstAreIgnored) {
  folder.write("MENU.GBS", from_text("menu"));
  folder.write("OTHER.GBS", from_text("other"));

  const RunResult result = run({"MENU.GBS", "OTHER.GBS", "MORE"});

  EXPECT_EQ(result.status, 0) << result;
  EXPECT_EQ(result.out, edition().banner);
  EXPECT_EQ(result.err, "");
  // OTHER.GBS keeps its name and gets no backup, so only the first argument was converted. The
  // text has no escape sequence or run of blanks, which is why the BBS file equals the input. The
  // outer parentheses keep the commas in the braces from splitting the macro's arguments.
  EXPECT_EQ(snapshot(folder), (Snapshot{{"MENU.Bak", to_hex(from_text("menu"))},
                                        {"MENU.Bbs", to_hex(from_text("menu"))},
                                        {"OTHER.GBS", to_hex(from_text("other"))}}));
}

// Having no bytes to convert is a success: the input is still moved to MENU.Bak and an empty BBS
// file is created.
TEST_P(CommandLine, EmptyFileGivesEmptyBbsFile) {
  folder.write("MENU.GBS", {});

  const RunResult result = run({"MENU.GBS"});

  EXPECT_EQ(result.status, 0) << result;
  EXPECT_EQ(result.out, edition().banner);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(snapshot(folder), (Snapshot{{"MENU.Bak", ""}, {"MENU.Bbs", ""}}));
}

// An empty argument is still an argument: it names ".Bbs", moved to ".Bak".
TEST_P(CommandLine, EmptyArgumentFailsToRename) {
  const RunResult result = run({""});

  EXPECT_EQ(result.status, 1) << result;
  EXPECT_EQ(result.out, edition().banner);
  // The message names the target of the rename, .Bak, although the missing file is .Bbs.
  EXPECT_EQ(result.err, cant("rename", ".Bak", "No such file or directory"));
  EXPECT_EQ(snapshot(folder), Snapshot{});
}

TEST_P(CommandLine, OldBackupAndOldBbsFileAreReplaced) {
  const Bytes screen = from_text("new screen\r\n");
  folder.write("MENU.GBS", screen);
  folder.write("MENU.Bak", from_text("an older screen, kept from the last run\r\n"));
  // This is 46 bytes against 12 for the new screen, so a tail left by writing over the old file
  // without emptying it would show in the snapshot.
  folder.write("MENU.Bbs", from_text("an older conversion, longer than the new one\r\n"));

  const RunResult result = run({"MENU.GBS"});

  EXPECT_EQ(result.status, 0) << result;
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(snapshot(folder),
            (Snapshot{{"MENU.Bak", to_hex(screen)}, {"MENU.Bbs", to_hex(screen)}}));
}

// The rename that replaces the old backup happens only when the input is there.
TEST_P(CommandLine, MissingInputLeavesOldBackupAlone) {
  folder.write("MENU.Bak", from_text("the only copy of an earlier screen"));
  const Snapshot before = snapshot(folder);

  const RunResult result = run({"MENU.GBS"});

  EXPECT_EQ(result.status, 1) << result;
  EXPECT_EQ(result.out, edition().banner);
  EXPECT_EQ(result.err, cant("rename", "MENU.Bak", "No such file or directory"));
  // Equality with the earlier snapshot also rules out a new, empty MENU.Bbs.
  EXPECT_EQ(snapshot(folder), before);
}

INSTANTIATE_TEST_SUITE_P(, CommandLine, ::testing::ValuesIn(both_editions), label_name);

}  // namespace
}  // namespace ravlin::testing
