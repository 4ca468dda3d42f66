// Whole folders: what is taken, where the BBS files go, what is skipped,
// refused or reported, and that the originals stay as they were.
#include <algorithm>
#include <string>
#include <vector>

#include "frontend_test.hpp"

namespace ravlin::testing {
namespace {

// Read once, as the test program starts. The tests below use them both as inputs and as the
// reference for what must still be in place after a run.
const Bytes menu = read_screen_fixture("MENU.GBS");
const Bytes road = read_screen_fixture("ROAD.GBS");

// A small art collection: nested folders, both cases of extension, and
// files that are not art.
class Collection : public RavlinTest {
 protected:
  // The counts in the tests rest on this set: five files with an art extension in upper, lower or
  // mixed case, and three without one. APATHY13.ANS and APATHY13.MEM.ans check that only the last
  // extension is replaced; cutting at the first dot would send both to APATHY13.Bbs and make them
  // collide. A file added here changes the expected summaries.
  void SetUp() override {
    folder.write("art/MENU.GBS", menu);
    folder.write("art/ROAD.gbs", road);
    folder.write("art/pack1/APATHY13.ANS", art_screen(1, 6000));
    folder.write("art/pack1/APATHY13.MEM.ans", art_screen(2, 3000));
    folder.write("art/pack1/deeper/still/LOGO.Ans", art_screen(3, 20000));
    folder.write("art/pack1/FILE_ID.DIZ", from_text("not art\r\n"));
    folder.write("art/README", from_text("not art either\n"));
    folder.write("art/pack2/notes.txt", from_text("notes\n"));
  }
};

TEST_F(Collection, ConvertsEveryArtFileBesideItsInput) {
  // Taken before the run, so that the last comparison covers names and contents of the inputs and
  // of the files that are not art.
  const Snapshot before = snapshot(folder);

  const RunResult result = ravlin({"convert", "-e", "1.2", "art"});

  EXPECT_EQ(result.status, 0) << result;
  EXPECT_EQ(result.out, "");
  EXPECT_TRUE(result.err.starts_with("5 files: 5 converted, 0 failed, 0 skipped,")) << result.err;
  // Each input with the BBS file it must give. The list serves twice: to check the contents, and
  // to take the new files out of the second snapshot.
  const std::vector<std::pair<const char*, const char*>> written = {
      {"art/MENU.GBS", "art/MENU.Bbs"},
      {"art/ROAD.gbs", "art/ROAD.Bbs"},
      {"art/pack1/APATHY13.ANS", "art/pack1/APATHY13.Bbs"},
      {"art/pack1/APATHY13.MEM.ans", "art/pack1/APATHY13.MEM.Bbs"},
      {"art/pack1/deeper/still/LOGO.Ans", "art/pack1/deeper/still/LOGO.Bbs"},
  };
  // The expected bytes come from running the classic 1.2 program on the same input, not from
  // stored results. The input is read back after the conversion, so it must still exist for the
  // dereference to be valid.
  for (const auto& [input, bbs] : written) {
    EXPECT_TRUE(holds(folder, bbs, convert_with_classic(classic_1_2, *folder.read(input)).bbs))
        << input;
  }
  // Everything that was there is there unchanged; only the BBS files are new.
  Snapshot after = snapshot(folder);
  // Whatever remains after these five are erased must equal the first snapshot, so a stray
  // temporary or backup file would also fail the test.
  for (const auto& [input, bbs] : written) after.erase(bbs);
  EXPECT_EQ(after, before);
}

// A folder argument contributes only the part of the path below itself, and a file argument only
// its name: art/pack1/deeper/still/LOGO.Ans goes to out/deeper/still/LOGO.Bbs, and art/MENU.GBS to
// out/MENU.Bbs.
TEST_F(Collection, OutputFolderMirrorsTheTreeBelowEachArgument) {
  const Snapshot before = snapshot(folder);

  const RunResult result =
      ravlin({"convert", "-e", "1.2", "-o", "out", "art/pack1", "art/MENU.GBS"});

  EXPECT_EQ(result.status, 0) << result;
  // The whole listing is compared, folders included with a trailing slash. Order matters:
  // upper-case names sort before "deeper/".
  EXPECT_EQ(entries_under(folder / "out"),
            (std::vector<std::string>{"APATHY13.Bbs", "APATHY13.MEM.Bbs", "MENU.Bbs", "deeper/",
                                      "deeper/still/", "deeper/still/LOGO.Bbs"}));
  EXPECT_TRUE(holds(folder, "out/MENU.Bbs", convert_with_classic(classic_1_2, menu).bbs));
  Snapshot after = snapshot(folder);
  // Drops the output folder and all below it by prefix, which works because no input path begins
  // with "out".
  std::erase_if(after, [](const auto& entry) { return entry.first.starts_with("out"); });
  EXPECT_EQ(after, before);
}

// One entry is given without a dot and one with it, each in the other case from the file it must
// match: "diz" takes FILE_ID.DIZ and ".TXT" takes notes.txt. The list replaces the usual
// extensions instead of adding to them, so MENU.GBS is left alone.
TEST_F(Collection, ExtensionsChosenWithExt) {
  const RunResult result = ravlin({"convert", "-e", "1.2", "--ext", "diz,.TXT", "art"});

  EXPECT_EQ(result.status, 0) << result;
  EXPECT_TRUE(folder.read("art/pack1/FILE_ID.Bbs"));
  EXPECT_TRUE(folder.read("art/pack2/notes.Bbs"));
  EXPECT_FALSE(folder.read("art/MENU.Bbs"));
}

// Four runs over the same folder, each building on what the one before left, so their order
// matters: the first finds one BBS file, the next two find all five, and the last replaces them.
TEST_F(Collection, ExistingBbsFileIsSkippedThenReplacedWithForce) {
  const Bytes kept = from_text("an older BBS file");
  folder.write("art/MENU.Bbs", kept);

  const RunResult first = ravlin({"convert", "-e", "1.2", "--report", "report.tsv", "art"});

  EXPECT_EQ(first.status, 0) << first;  // skipped files are no failure
  // Counted, not named, unless -v.
  EXPECT_EQ(first.err.find("ravlin: art/MENU.GBS"), std::string::npos) << first.err;
  EXPECT_TRUE(first.err.starts_with("5 files: 4 converted, 0 failed, 1 skipped,")) << first.err;
  EXPECT_TRUE(first.err.ends_with("\n1 skipped: the BBS file exists; -f replaces them\n"))
      << first.err;
  EXPECT_TRUE(holds(folder, "art/MENU.Bbs", kept));
  const Rows rows = read_report(text_of("report.tsv"));
  // An assertion that stops the test, since the next line indexes the second row. Row 0 is the
  // header, and art/MENU.GBS is the first file reported.
  ASSERT_GE(rows.size(), 2U);
  EXPECT_EQ(rows[1], (std::vector<std::string>{"art/MENU.GBS", "skipped", "190", "0",
                                               "art/MENU.Bbs exists", "", "art/MENU.Bbs",
                                               "edition 1.2 rules", "", "", "", "", ""}));

  // The first run wrote the four missing BBS files, so now all five inputs are skipped and still
  // the status is 0.
  const RunResult again = ravlin({"convert", "-e", "1.2", "art"});
  EXPECT_EQ(again.status, 0) << again;
  EXPECT_TRUE(again.err.starts_with("5 files: 0 converted, 0 failed, 5 skipped,")) << again.err;
  // Two lines in all, the summary and the hint about -f, however many files were skipped.
  EXPECT_EQ(std::count(again.err.begin(), again.err.end(), '\n'), 2) << again.err;
  EXPECT_TRUE(again.err.ends_with("\n5 skipped: the BBS file exists; -f replaces them\n"))
      << again.err;

  const RunResult named = ravlin({"convert", "-e", "1.2", "-v", "art"});
  EXPECT_NE(named.err.find("ravlin: art/MENU.GBS: skipped: art/MENU.Bbs exists\n"),
            std::string::npos)
      << named.err;
  // With -v each of the five skipped files gets its own line, on top of the summary and the hint.
  EXPECT_EQ(std::count(named.err.begin(), named.err.end(), '\n'), 5 + 2) << named.err;

  const RunResult forced = ravlin({"convert", "-e", "1.2", "-f", "art"});
  EXPECT_EQ(forced.status, 0) << forced;
  EXPECT_NE(forced.err.find("5 files: 5 converted,"), std::string::npos) << forced.err;
  // The older text is gone from the BBS file, while the input it was made from is unchanged.
  EXPECT_TRUE(holds(folder, "art/MENU.Bbs", convert_with_classic(classic_1_2, menu).bbs));
  EXPECT_TRUE(holds(folder, "art/MENU.GBS", menu));
}

// The folder holds a skipped file, a failing one and four that convert. Comparing the whole of
// standard error shows that -q drops the summary and the skip hint too, not only the names.
TEST_F(Collection, QuietNamesOnlyFailures) {
  folder.write("art/MENU.Bbs", from_text("older"));
  folder.write("art/bad.ans", from_text("\x1B[?7h"));

  const RunResult result = ravlin({"convert", "-e", "1.2", "-q", "art"});

  EXPECT_EQ(result.status, 1) << result;
  EXPECT_EQ(result.err,
            "ravlin: art/bad.ans: failed: Unknown ANSI command, line 1 (ESC [ ? 7 h)\n");
}

// X.ans and X.ANS differ only in case, so both would become X.Bbs. Neither wins by coming first:
// each is refused with a message naming the other. The test needs a file system that tells the two
// names apart.
TEST_F(Collection, TwoInputsForOneBbsFileAreBothRefused) {
  folder.write("art/pack1/X.ans", road);
  folder.write("art/pack1/X.ANS", menu);

  const RunResult result = ravlin({"convert", "-e", "1.2", "--report", "report.tsv", "art"});

  EXPECT_EQ(result.status, 1) << result;
  EXPECT_NE(result.err.find("ravlin: art/pack1/X.ANS: failed: art/pack1/X.Bbs would also be "
                            "written for art/pack1/X.ans\n"),
            std::string::npos)
      << result.err;
  EXPECT_NE(result.err.find("ravlin: art/pack1/X.ans: failed: art/pack1/X.Bbs would also be "
                            "written for art/pack1/X.ANS\n"),
            std::string::npos)
      << result.err;
  EXPECT_FALSE(folder.read("art/pack1/X.Bbs"));
  EXPECT_TRUE(folder.read("art/pack1/APATHY13.Bbs"));  // the others are converted
  // The five files from SetUp are converted; the two added here are the failures.
  EXPECT_NE(result.err.find("7 files: 5 converted, 2 failed, 0 skipped,"), std::string::npos);
}

// As file arguments keep only their names under the output folder, a/X.ans and b/X.ans both map to
// out/X.Bbs, though beside their inputs they would not collide.
TEST_F(Collection, FilesNamedInTwoFoldersUnderOneOutputFolderCollide) {
  folder.write("a/X.ans", road);
  folder.write("b/X.ans", menu);

  const RunResult result = ravlin({"convert", "-e", "1.2", "-o", "out", "a/X.ans", "b/X.ans"});

  EXPECT_EQ(result.status, 1) << result;
  EXPECT_FALSE(folder.read("out/X.Bbs"));
}

// The folder a BBS file goes to is known by its identity, not by the text
// of its path: through a link to it, the two inputs still collide.
TEST_F(Collection, TwoInputsForOneBbsFileThroughALinkedFolderAreBothRefused) {
  folder.write("real/X.ans", road);
  folder.write("real/X.GBS", menu);
  folder.symlink("real", "lnk");

  // The inputs are two different files, so neither can be skipped as a repeat of the other. With
  // -f given, the refusal also shows that permission to replace BBS files does not extend to this
  // clash.
  const RunResult result = ravlin({"convert", "-e", "1.2", "-f", "real/X.ans", "lnk/X.GBS"});

  EXPECT_EQ(result.status, 1) << result;
  EXPECT_NE(result.err.find("ravlin: real/X.ans: failed: real/X.Bbs would also be written for "
                            "lnk/X.GBS\n"),
            std::string::npos)
      << result.err;
  // Each message gives the BBS path as reached through its own argument, hence lnk/X.Bbs here and
  // real/X.Bbs above for the same place.
  EXPECT_NE(result.err.find("ravlin: lnk/X.GBS: failed: lnk/X.Bbs would also be written for "
                            "real/X.ans\n"),
            std::string::npos)
      << result.err;
  EXPECT_FALSE(folder.read("real/X.Bbs"));
}

// Unlike two inputs for one BBS file, one input named again is no failure: the first mention is
// converted and later ones are skipped, even when spelled differently. Each mention still counts,
// which makes 5 + 2 = 7 files.
TEST_F(Collection, SameFileReachedTwiceIsConvertedOnce) {
  const RunResult result = ravlin({"convert", "-e", "1.2", "-v", "--report", "report.tsv", "art",
                                   "art/MENU.GBS", "./art/../art/MENU.GBS"});

  EXPECT_EQ(result.status, 0) << result;
  EXPECT_NE(result.err.find("ravlin: art/MENU.GBS: skipped: same file as art/MENU.GBS\n"),
            std::string::npos)
      << result.err;
  EXPECT_NE(result.err.find("ravlin: ./art/../art/MENU.GBS: skipped: same file as art/MENU.GBS\n"),
            std::string::npos)
      << result.err;
  EXPECT_NE(result.err.find("7 files: 5 converted, 0 failed, 2 skipped,"), std::string::npos);
  EXPECT_TRUE(holds(folder, "art/MENU.Bbs", convert_with_classic(classic_1_2, menu).bbs));
}

// The failure sets the status to 1 but does not stop the run: the argument after the missing one
// is still converted.
TEST_F(Collection, MissingFileFailsAndTheRestIsConverted) {
  const RunResult result = ravlin({"convert", "-e", "1.2", "art/GONE.ans", "art/MENU.GBS"});

  EXPECT_EQ(result.status, 1) << result;
  EXPECT_NE(
      result.err.find(
          "ravlin: art/GONE.ans: failed: Can't open art/GONE.ans: No such file or directory\n"),
      std::string::npos)
      << result.err;
  // Other rules would not convert a missing file either.
  EXPECT_EQ(result.err.find("failed on a sequence"), std::string::npos) << result.err;
  EXPECT_TRUE(folder.read("art/MENU.Bbs"));
}

TEST_F(Collection, DryRunWritesNothingAndReportsWhatARunWould) {
  folder.write("art/bad.ans", from_text("ok\r\n\x1B[?7h"));
  // Lies beside the input, not under the output folder, so it must not cause a skip in either run.
  folder.write("art/ROAD.Bbs", from_text("older"));
  const Snapshot before = snapshot(folder);

  const RunResult dry =
      ravlin({"convert", "-e", "1.2", "-n", "-o", "out", "--report", "dry.tsv", "art"});

  EXPECT_EQ(dry.status, 1) << dry;
  Snapshot after = snapshot(folder);
  // The report is the one file a dry run does write, so it is set aside before comparing.
  after.erase("dry.tsv");
  EXPECT_EQ(after, before);  // not even the output folder
  EXPECT_NE(dry.err.find("(dry run: nothing written)"), std::string::npos) << dry.err;

  // The real run has to come second: once it has filled the output folder, a dry run would report
  // skipped files and the two reports would differ.
  const RunResult real =
      ravlin({"convert", "-e", "1.2", "-o", "out", "--report", "real.tsv", "art"});
  EXPECT_EQ(real.status, 1) << real;
  EXPECT_EQ(text_of("dry.tsv"), text_of("real.tsv"));
  EXPECT_EQ(read_report(text_of("real.tsv")).size(), 7U);  // the header and six files
}

// A collection over several folders, with a file that fails after the
// worker changed folders and a large file, which starts before the files
// of the folders before it when there is more than one worker. Every BBS
// file lands in its own folder, and the failed file leaves neither a BBS
// file nor a temporary in its folder.
struct FolderRunCase {
  const char* label;
  // Placed between the fixed arguments and the input folder "art".
  std::vector<std::string> options;
  // Ends in a slash because the test puts file names straight after it; the value "out/" also
  // tells the test to expect new folders.
  const char* outputs;  // the folder the tree of BBS files is under
};

const FolderRunCase folder_run_cases[] = {
    {"OneWorkerUnderAnOutputFolder", {"-j", "1", "-o", "out"}, "out/"},
    {"TwoWorkersUnderAnOutputFolder", {"-j", "2", "-o", "out"}, "out/"},
    {"OneWorkerBesideTheInputs", {"-j", "1"}, "art/"},
    {"TwoWorkersBesideTheInputs", {"-j", "2"}, "art/"},
};

// Built on RavlinTest, not Collection, so the exact listing at the end holds only what the test
// itself writes.
class FolderRuns : public RavlinTest, public ::testing::WithParamInterface<FolderRunCase> {};

TEST_P(FolderRuns, EveryFileInItsOwnFolderAndAFailureLeavesNothing) {
  const FolderRunCase& run = GetParam();
  // Names without extension, relative to the tree: "a/A1" stands for the input art/a/A1.ans and
  // for a/A1.Bbs below the outputs folder. B2 shares its folder with the file that fails, so it
  // shows that its neighbour's failure does not affect it.
  const std::vector<std::pair<std::string, Bytes>> good = {
      {"TOP", art_screen(11, 3000)},         {"a/A1", art_screen(12, 5000)},
      {"a/A2", art_screen(13, 4000)},        {"b/B2", art_screen(14, 6000)},
      {"c/C1", art_screen(15, 2000)},        {"c/LARGE", art_screen(16, 400'000)},
      {"c/deeper/D1", art_screen(17, 3000)},
  };
  for (const auto& [name, screen] : good) folder.write("art/" + name + ".ans", screen);
  // More than the output buffer before the error, so that part of its
  // temporary was written.
  folder.write("art/b/B1.ans", art_screen(18, 300'000) + from_text("\r\nESC\x1B[?7h rest\r\n"));
  // Taken once all inputs are written, so it lists them and their folders, the failing file
  // included.
  const std::vector<std::string> before = entries_under(folder.path());

  std::vector<std::string> args{"convert", "-e", "1.2", "-q"};
  args.insert(args.end(), run.options.begin(), run.options.end());
  args.emplace_back("art");
  const RunResult result = ravlin(args);

  EXPECT_EQ(result.status, 1) << result;
  EXPECT_TRUE(result.err.starts_with("ravlin: art/b/B1.ans: failed: ")) << result.err;
  std::vector<std::string> expected = before;
  const std::string outputs = run.outputs;
  // Beside the inputs the folders already exist and are in the earlier listing. Under an output
  // folder they are new; out/b/ is among them because B2 is converted.
  if (outputs == "out/") {
    for (const char* made : {"out/", "out/a/", "out/b/", "out/c/", "out/c/deeper/"}) {
      expected.emplace_back(made);
    }
  }
  for (const auto& [name, screen] : good) {
    const std::string bbs = outputs + name + ".Bbs";
    expected.push_back(bbs);
    EXPECT_TRUE(holds(folder, bbs, convert_with_classic(classic_1_2, screen).bbs)) << bbs;
  }
  // The additions were appended after a sorted listing, so the list is sorted again before the
  // exact comparison. A B1.Bbs or a leftover temporary would show up as an extra entry.
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(entries_under(folder.path()), expected);
}

INSTANTIATE_TEST_SUITE_P(, FolderRuns, ::testing::ValuesIn(folder_run_cases), label_name);

// Nothing to convert is a success, not an error. The SetUp files are outside the named folder and
// so are not counted.
TEST_F(Collection, EmptyFolderConvertsNothing) {
  folder.make_folder("empty");

  const RunResult result = ravlin({"convert", "-e", "1.2", "empty"});

  EXPECT_EQ(result.status, 0) << result;
  EXPECT_TRUE(result.err.starts_with("0 files: 0 converted, 0 failed, 0 skipped,")) << result.err;
}

}  // namespace
}  // namespace ravlin::testing
