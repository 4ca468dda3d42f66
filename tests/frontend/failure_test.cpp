// Files that fail: named on standard error and in the report, no BBS file
// and no temporary left, status 1; and the command lines that are refused
// with status 2.
#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "frontend_test.hpp"

namespace ravlin::testing {
namespace {

// Used as the input that converts, next to the ones that fail: a failure must not take the other
// files of the run with it.
const Bytes menu = read_screen_fixture("MENU.GBS");

class Failures : public RavlinTest {};

TEST_F(Failures, ParseErrorNamesTheFileTheMessageAndTheSequence) {
  folder.write("art/GOOD.ans", menu);
  // The unknown command comes after more than the output buffer holds, so
  // that part of the BBS file has been written when the error is met.
  folder.write("art/pack/BAD.ans", art_screen(7, 300'000) + from_text("\r\nESC\x1B[?7h rest\r\n"));
  // Taken after the inputs are written and before the run, so the comparison at the end shows
  // exactly what the run added.
  const std::vector<std::string> before = entries_under(folder.path());

  const RunResult result =
      ravlin({"convert", "-e", "1.2", "-j", "2", "--report", "report.tsv", "art"});

  EXPECT_EQ(result.status, 1) << result;
  // The expected message is not spelled out here: the classic converter is run on the same bytes,
  // and its console text is what ravlin must repeat, with the sequence added in brackets.
  const ClassicResult classic = convert_with_classic(classic_1_2, *folder.read("art/pack/BAD.ans"));
  ASSERT_EQ(classic.status, 1);
  std::string message = classic.console;
  message.pop_back();  // the classic console's line end
  EXPECT_NE(result.err.find("ravlin: art/pack/BAD.ans: failed: " + message + " (ESC [ ? 7 h)\n"),
            std::string::npos)
      << result.err;
  EXPECT_NE(result.err.find("2 files: 1 converted, 1 failed, 0 skipped,"), std::string::npos);
  // The way out, on the line after the summary.
  EXPECT_TRUE(result.err.ends_with(
      "\n1 failed on a sequence edition 1.2 stops on; -e 1.2 --lenient converts it with its "
      "bytes, no -e (the faithful rules) as the original shows it\n"))
      << result.err;
  // Rows follow the paths in byte order, so art/GOOD.ans is row 1 and art/pack/BAD.ans row 2,
  // whichever of the two jobs ends first.
  const Rows rows = read_report(text_of("report.tsv"));
  ASSERT_EQ(rows.size(), 3U);
  EXPECT_EQ(rows[0],
            (std::vector<std::string>{"path", "result", "input_bytes", "output_bytes", "reason",
                                      "sequence", "output", "rules", "dropped", "lost",
                                      "cells_differing", "cells_unshowable", "first_difference"}));
  // The output size is 0 and the output cell empty although part of the BBS file had been written:
  // the row tells what is left on disk. Cells that do not apply to a failed file are empty, not
  // left out, so a row keeps its 13 cells.
  EXPECT_EQ(rows[2], (std::vector<std::string>{
                         "art/pack/BAD.ans", "failed",
                         std::to_string(folder.read("art/pack/BAD.ans")->size()), "0", message,
                         "ESC [ ? 7 h", "", "edition 1.2 rules", "", "", "", "", ""}));
  // Only the good file's BBS file and the report are new: no partial BBS
  // file, no temporary.
  std::vector<std::string> expected = before;
  expected.emplace_back("art/GOOD.Bbs");
  expected.emplace_back("report.tsv");
  // The two names were added at the end, but the listing they are compared with is sorted.
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(entries_under(folder.path()), expected);
}

// The program ignores SIGXFSZ itself: a write past the limit fails that
// file, it does not kill the run.
TEST_F(Failures, FileSizeLimitFailsTheFilesThatReachIt) {
  // LARGE.ans needs a BBS file of more than 65,536 bytes, the limit below, and SMALL.ans one that
  // stays under it. The inputs are written by the test itself, before a limit is in force.
  const Bytes large = art_screen(11, 200'000);
  folder.write("art/LARGE.ans", large);
  folder.write("art/SMALL.ans", menu);
  const ClassicResult small_bbs = convert_with_classic(classic_1_2, menu);

  RunOptions limited;
  limited.file_size_limit = 64 * 1024;
  const RunResult result = ravlin({"convert", "-e", "1.2", "art"}, limited);

  // A signal of 0 shows that the program ended by itself: by default SIGXFSZ kills the process.
  EXPECT_EQ(result.signal, 0) << result;
  EXPECT_EQ(result.status, 1) << result;
  EXPECT_NE(
      result.err.find("ravlin: art/LARGE.ans: failed: Can't write art/LARGE.Bbs: File too large\n"),
      std::string::npos)
      << result.err;
  // The listing is complete, so it rules out both a cut LARGE.Bbs and a temporary left behind.
  EXPECT_EQ(entries_under(folder / "art"),
            (std::vector<std::string>{"LARGE.ans", "SMALL.Bbs", "SMALL.ans"}));
  EXPECT_TRUE(holds(folder, "art/SMALL.Bbs", small_bbs.bbs));
  EXPECT_TRUE(holds(folder, "art/LARGE.ans", large));
}

TEST_F(Failures, StandardOutputOnAFullDevice) {
  folder.write("MENU.GBS", menu);
  RunOptions full;
  full.input_file = folder / "MENU.GBS";
  // On Linux /dev/full can be opened like any device, but writing to it fails with "No space left
  // on device". This gives a write error without filling a disk.
  full.output_file = "/dev/full";

  const RunResult result = ravlin({"convert", "-e", "1.2", "--report", "report.tsv", "-"}, full);

  EXPECT_EQ(result.status, 1) << result;
  // The whole of standard error is compared: for standard input alone there is no summary line
  // after the failure.
  EXPECT_EQ(result.err,
            "ravlin: standard input: failed: Can't write standard output: No space left on "
            "device\n");
  // The report goes to a file of its own, so it is written even though standard output failed. It
  // has the header and one row, whose path is given as -.
  const Rows rows = read_report(text_of("report.tsv"));
  ASSERT_EQ(rows.size(), 2U);
  EXPECT_EQ(rows[1][0], "-");
  EXPECT_EQ(rows[1][1], "failed");
}

TEST_F(Failures, AReportThatCannotBeWrittenFailsTheRun) {
  folder.write("MENU.GBS", menu);
  // Through the link the report can be opened, and the error comes when it is written. The BBS
  // file must be kept all the same: a lost report turns the status to 1 but does not undo
  // conversions.
  folder.symlink("/dev/full", "report.tsv");

  const RunResult result = ravlin({"convert", "-e", "1.2", "--report", "report.tsv", "MENU.GBS"});

  EXPECT_EQ(result.status, 1) << result;
  EXPECT_NE(result.err.find("ravlin: Can't write report.tsv: No space left on device\n"),
            std::string::npos)
      << result.err;
  EXPECT_TRUE(folder.read("MENU.Bbs"));
}

TEST_F(Failures, AReportOnAFullStandardOutputSaysSo) {
  folder.write("MENU.GBS", menu);
  RunOptions full;
  full.output_file = "/dev/full";

  // With -q there is no summary, so standard error can be compared whole. The message must say
  // standard output, not the - of the command line.
  const RunResult result =
      ravlin({"convert", "-e", "1.2", "-q", "--report", "-", "MENU.GBS"}, full);

  EXPECT_EQ(result.status, 1) << result;
  EXPECT_EQ(result.err, "ravlin: Can't write standard output: No space left on device\n");
  EXPECT_TRUE(folder.read("MENU.Bbs"));
}

TEST_F(Failures, OutputFolderThatCannotBeMadeFailsTheRun) {
  folder.write("art/MENU.GBS", menu);
  const Snapshot before = snapshot(folder);

  // The path leads through a regular file, so making the folder fails with "Not a directory". This
  // is met when the run starts its work and gives status 1, whereas an -o that names an existing
  // file is refused as a usage error with status 2.
  const RunResult result = ravlin({"convert", "-e", "1.2", "-o", "art/MENU.GBS/out", "art"});

  EXPECT_EQ(result.status, 1) << result;
  // One line for the whole run: the inputs are not reported one by one, and none is touched.
  EXPECT_EQ(result.err, "ravlin: Can't create folder art/MENU.GBS/out: Not a directory\n");
  EXPECT_EQ(snapshot(folder), before);
}

// The walk holds one folder open at a time, whatever the depth: a chain of
// folders deeper than the open-file limit is walked whole, and its files
// converted, reached from their folder argument one folder at a time.
TEST_F(Failures, AChainOfFoldersDeeperThanTheOpenFileLimitIsWalkedWhole) {
  // DEEP.ans lies 26 folders down: art, a and 24 times d. The limit below is 16 open files,
  // standard input, output and error among them, so a walk that kept each parent open would run
  // out on the way down.
  std::string deep = "art/a";
  for (int level = 0; level < 24; ++level) deep += "/d";
  folder.write(deep + "/DEEP.ans", menu);
  // The folder b sorts after a, so this file shows that the walk finds its way back out of the
  // chain and goes on.
  folder.write("art/b/AFTER.ans", menu);
  folder.write("art/FIRST.ans", menu);
  RunOptions few_files;
  few_files.open_files_limit = 16;

  // With one job, files held open by other workers do not count against the limit.
  const RunResult result =
      ravlin({"convert", "-e", "1.2", "-j", "1", "--report", "report.tsv", "art"}, few_files);

  EXPECT_EQ(result.status, 0) << result;
  EXPECT_TRUE(folder.read("art/FIRST.Bbs"));
  EXPECT_TRUE(folder.read("art/b/AFTER.Bbs"));
  EXPECT_TRUE(holds(folder, deep + "/DEEP.Bbs", convert_with_classic(classic_1_2, menu).bbs));
  // The header and three files.
  EXPECT_EQ(read_report(text_of("report.tsv")).size(), 4U);
}

// One refused command line, run in a scratch folder that holds art/MENU.GBS and nothing else. The
// message is compared as a prefix: one that ends in a line end fixes the whole line, one without
// it leaves the rest of the wording free. The hint must be complete up to " for more
// information.", which the test adds.
struct UsageCase {
  const char* label;
  std::vector<std::string> args;
  const char* message;                   // the first line of standard error
  const char* hint;                      // the second
  const char* standard_input = nullptr;  // a file of the scratch folder; inherited without
};

// The label becomes the test's name, so it must be unique and made of letters and digits. Paths
// count from the scratch folder. In the cases where the report meets a BBS file, neither exists
// yet, so the clash has to be found from where the paths lead: ./art/../art/MENU.Bbs and
// art/MENU.Bbs are the same place.
const UsageCase usage_cases[] = {
    {"NoSubcommand", {}, "ravlin: A subcommand is required", "Try 'ravlin --help'"},
    {"UnknownSubcommand",
     {"transmogrify"},
     "ravlin: no subcommand transmogrify; the subcommands are convert, view, render and help\n",
     "Try 'ravlin --help'"},
    {"NoPath", {"convert"}, "ravlin convert: PATH is required", "Try 'ravlin convert --help'"},
    {"UnknownOption",
     {"convert", "--bogus", "art"},
     "ravlin convert: unknown option --bogus\n",
     "Try 'ravlin convert --help'"},
    // The option is named, not the path it then lacks.
    {"UnknownOptionAlone",
     {"convert", "-x"},
     "ravlin convert: unknown option -x\n",
     "Try 'ravlin convert --help'"},
    {"UnknownOptionOfView",
     {"view", "-x"},
     "ravlin view: unknown option -x\n",
     "Try 'ravlin view --help'"},
    {"QuietAndVerbose",
     {"convert", "-q", "-v", "art"},
     "ravlin convert: ",
     "Try 'ravlin convert --help'"},
    {"NoJobs",
     {"convert", "-j", "0", "art"},
     "ravlin convert: --jobs: ",
     "Try 'ravlin convert --help'"},
    {"JobsNotANumber",
     {"convert", "-j", "many", "art"},
     "ravlin convert: --jobs: ",
     "Try 'ravlin convert --help'"},
    {"UnknownEdition",
     {"convert", "-e", "2.0", "art"},
     "ravlin convert: --edition: ",
     "Try 'ravlin convert --help'"},
    {"ExtensionWithASlash",
     {"convert", "--ext", "ans,a/b", "art"},
     "ravlin convert: --ext: ",
     "Try 'ravlin convert --help'"},
    {"EmptyExtension",
     {"convert", "--ext", "", "art"},
     "ravlin convert: --ext: ",
     "Try 'ravlin convert --help'"},
    {"OutputFolderIsAFile",
     {"convert", "-o", "art/MENU.GBS", "art"},
     "ravlin convert: --output: art/MENU.GBS is not a folder",
     "Try 'ravlin convert --help'"},
    {"StandardInputTwice",
     {"convert", "-", "-"},
     "ravlin convert: - (standard input) given more than once",
     "Try 'ravlin convert --help'"},
    {"ReportAndOutputBothOnStandardOutput",
     {"convert", "--report", "-", "-"},
     "ravlin convert: --report - and the input - both want standard output",
     "Try 'ravlin convert --help'"},
    {"ReportOverAnInput",
     {"convert", "--report", "art/MENU.GBS", "art"},
     "ravlin convert: the report art/MENU.GBS would replace the input art/MENU.GBS",
     "Try 'ravlin convert --help'"},
    {"ReportOverStandardInputsFile",
     {"convert", "--report", "art/MENU.GBS", "-"},
     "ravlin convert: the report art/MENU.GBS would replace standard input",
     "Try 'ravlin convert --help'",
     "art/MENU.GBS"},
    {"ReportOverABbsFileUnderTheOutputFolder",
     {"convert", "-f", "-o", "out", "--report", "out/MENU.Bbs", "art"},
     "ravlin convert: the report out/MENU.Bbs would be replaced by the BBS file of art/MENU.GBS",
     "Try 'ravlin convert --help'"},
    {"ReportOverABbsFileByAnotherPath",
     {"convert", "--report", "./art/../art/MENU.Bbs", "art"},
     "ravlin convert: the report ./art/../art/MENU.Bbs would be replaced by the BBS file of "
     "art/MENU.GBS",
     "Try 'ravlin convert --help'"},
    {"HelpOfNoSubcommand",
     {"help", "nope"},
     "ravlin help: SUBCOMMAND: no subcommand nope; the subcommands are convert, view, render and "
     "help\n",
     "Try 'ravlin help --help'"},
};

class UsageErrors : public RavlinTest, public ::testing::WithParamInterface<UsageCase> {};

// The input is a good one, so a command line accepted by mistake would convert it or write a
// report, and the snapshot would differ.
TEST_P(UsageErrors, Status2WithAHintAndNothingTouched) {
  const UsageCase& usage = GetParam();
  folder.write("art/MENU.GBS", menu);
  const Snapshot before = snapshot(folder);

  RunOptions options;
  // Standard input is opened from a file where the case depends on which file it is: the report is
  // refused because it would replace that very file.
  if (usage.standard_input != nullptr) options.input_file = folder / usage.standard_input;

  const RunResult result = ravlin(usage.args, options);

  EXPECT_EQ(result.status, 2) << result;
  EXPECT_EQ(result.out, "");
  const auto line_end = result.err.find('\n');
  // Without a line end, line_end + 1 would wrap round to 0 and the hint would be compared with the
  // whole text, so the test stops here.
  ASSERT_NE(line_end, std::string::npos) << result;
  EXPECT_TRUE(result.err.starts_with(usage.message)) << result.err;
  // Compared for equality, so standard error has exactly two lines: the message and the hint.
  EXPECT_EQ(result.err.substr(line_end + 1), std::string(usage.hint) + " for more information.\n");
  EXPECT_EQ(snapshot(folder), before);
}

// The empty first argument leaves out the prefix, so a test is named by its suite, its test and
// its label.
INSTANTIATE_TEST_SUITE_P(, UsageErrors, ::testing::ValuesIn(usage_cases), label_name);

TEST_F(Failures, HelpAndVersionGoToStandardOutputWithStatus0) {
  // The first list spells out its type because the loop deduces the element type from it; the bare
  // braces after it could not give one.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--help"}, {"help"}, {"help", "convert"}, {"convert", "--help"}}) {
    const RunResult result = ravlin(args);
    EXPECT_EQ(result.status, 0) << result;
    EXPECT_NE(result.out.find("Usage: ravlin"), std::string::npos) << result.out;
    EXPECT_EQ(result.err, "");
  }
  const RunResult help_convert = ravlin({"help", "convert"});
  EXPECT_NE(help_convert.out.find("--dry-run"), std::string::npos);

  const RunResult version = ravlin({"--version"});
  EXPECT_EQ(version.status, 0) << version;
  // RAVLIN_VERSION has to be a string literal: it is joined with its neighbours when the code is
  // compiled.
  EXPECT_EQ(version.out, "ravlin " RAVLIN_VERSION "\n");
}

// Columns a line takes on a terminal: one a character, not a byte.
std::size_t columns_of(const std::string& line) {
  // In UTF-8 the bytes after the first of a character have the form 10xxxxxx, and those are left
  // out. For é, C3 A9: C3 & C0 is C0 and counts, A9 & C0 is 80 and does not, which gives 1 column.
  return static_cast<std::size_t>(std::count_if(line.begin(), line.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

// The words of a text, whatever the spaces and line ends between them.
std::string words_of(const std::string& text) {
  std::string words;
  std::istringstream stream(text);
  // Reading by >> skips any run of white space, so indents and wrapped lines vanish and one space
  // joins the words. A text of nothing but spaces gives an empty string.
  for (std::string word; stream >> word;) words += (words.empty() ? "" : " ") + word;
  return words;
}

// Every help fits an 80-column terminal, wrapped between words: a long
// description reads whole, and its further lines are indented under its
// first.
TEST_F(Failures, EveryHelpFitsEightyColumns) {
  // Both ways to ask are covered, the option and the help subcommand.
  const std::vector<std::string> topics[] = {
      {"--help"},           {"help", "--help"},  {"convert", "--help"}, {"view", "--help"},
      {"render", "--help"}, {"help", "convert"}, {"help", "view"},      {"help", "render"},
  };
  for (const std::vector<std::string>& args : topics) {
    const RunResult result = ravlin(args);
    ASSERT_EQ(result.status, 0) << result;
    std::istringstream lines(result.out);
    for (std::string line; std::getline(lines, line);) {
      EXPECT_LE(columns_of(line), 80U) << args.front() << ": " << line;
    }
  }
  const std::string convert = ravlin({"convert", "--help"}).out;
  // The search runs on the joined words, so it holds wherever the lines are wrapped. The option's
  // name and the start of its description, which stand in two columns, become neighbours.
  EXPECT_NE(words_of(convert).find(
                "--lenient With -e: the edition's bytes for what it translates, and what real art "
                "holds beyond that dropped and counted: sequences cut by a read go on, a SAUCE "
                "record at the end is left out"),
            std::string::npos)
      << convert;
  // The two spaces are the indent of the option's own entry; a mention of --lenient within a
  // sentence has one space before it.
  const std::size_t lenient = convert.find("  --lenient");
  ASSERT_NE(lenient, std::string::npos);
  const std::size_t next_line = convert.find('\n', lenient) + 1;
  // Descriptions start after 24 columns, which leaves 56 of the 80. "With -e: the edition's bytes
  // for what it translates, and" takes exactly 56, so the next line begins with the w of "what". A
  // new wording or indent needs this check worked out again.
  EXPECT_EQ(convert.substr(next_line, 25), std::string(24, ' ') + "w") << convert;
}

}  // namespace
}  // namespace ravlin::testing
