// Links, a BBS file as input, names that need escaping, long paths, and an
// output folder inside the collection.
#include <string>
#include <vector>

#include "frontend_test.hpp"

namespace ravlin::testing {
namespace {

// The fixtures are read once, before the tests run, and are const: the tests compare results with
// them byte for byte, so no test may depend on a changed copy.
const Bytes menu = read_screen_fixture("MENU.GBS");
const Bytes road = read_screen_fixture("ROAD.GBS");

class EdgeCases : public RavlinTest {};

// The extension of the input is replaced by .Bbs, so MENU.Bbs would be written to MENU.Bbs. The
// content is no screen at all: the refusal has to come from the name, and the bytes must still be
// there after both runs.
TEST_F(EdgeCases, BbsFileNamedItselfIsRefused) {
  const Bytes kept = from_text("a BBS file");
  folder.write("MENU.Bbs", kept);

  // The run without force gets -q in its place, so both command lines have the same shape. It also
  // shows that -q does not silence a failure.
  for (const char* force : {"-q", "-f"}) {
    const RunResult result = ravlin({"convert", "-e", "1.2", force, "MENU.Bbs"});
    EXPECT_EQ(result.status, 1) << result;
    EXPECT_NE(result.err.find("ravlin: MENU.Bbs: failed: refused: MENU.Bbs is the input itself\n"),
              std::string::npos)
        << result.err;
    EXPECT_TRUE(holds(folder, "MENU.Bbs", kept));
  }
}

// Standard input goes to standard output: -o has nothing to put in its
// folder, which is not made; with a file beside it, the folder is made.
TEST_F(EdgeCases, OutputFolderIsMadeOnlyForFilesWritten) {
  // X.ans serves twice: as the file behind standard input, and in the second run also as a named
  // input.
  folder.write("X.ans", menu);
  RunOptions filter;
  filter.input_file = folder / "X.ans";

  const RunResult alone = ravlin({"convert", "-o", "out", "-"}, filter);
  EXPECT_EQ(alone.status, 0) << alone;
  EXPECT_FALSE(alone.out.empty());
  EXPECT_EQ(snapshot(folder).count("out"), 0U);

  const RunResult with_a_file = ravlin({"convert", "-o", "out", "-", "X.ans"}, filter);
  EXPECT_EQ(with_a_file.status, 0) << with_a_file;
  EXPECT_TRUE(folder.read("out/X.Bbs"));
}

// X.ans is read through a link to X.Bbs, and X.Bbs is also the name its output gets, so writing it
// would replace the bytes being converted. The two names differ: comparing them would not show
// this, the files behind them must be compared.
TEST_F(EdgeCases, LinkToItsOwnBbsFileIsRefusedEvenWithForce) {
  folder.write("X.Bbs", menu);
  folder.symlink("X.Bbs", "X.ans");
  folder.link("X.Bbs", "Y.gbs");

  const RunResult result = ravlin({"convert", "-e", "1.2", "-f", "X.ans", "Y.gbs"});

  EXPECT_EQ(result.status, 1) << result;
  EXPECT_NE(result.err.find("ravlin: X.ans: failed: refused: X.Bbs is the input itself\n"),
            std::string::npos)
      << result.err;
  EXPECT_TRUE(holds(folder, "X.Bbs", menu));
}

TEST_F(EdgeCases, LinksInAWalkAreNotFollowedLinksNamedAre) {
  // A relative link target counts from the folder that holds the link, hence ../elsewhere for the
  // two links inside art and plain elsewhere for art-link, which stands beside it.
  folder.write("elsewhere/REAL.ans", menu);
  folder.write("elsewhere/sub/INNER.ans", road);
  folder.write("art/OWN.ans", road);
  folder.symlink("../elsewhere/REAL.ans", "art/LINKED.ans");
  folder.symlink("../elsewhere/sub", "art/linked-folder");
  folder.symlink("elsewhere", "art-link");

  const RunResult walked = ravlin({"convert", "-e", "1.2", "-v", "art"});

  EXPECT_EQ(walked.status, 0) << walked;  // skipped is no failure
  EXPECT_NE(walked.err.find("ravlin: art/LINKED.ans: skipped: symbolic link, not followed\n"),
            std::string::npos)
      << walked.err;
  // The walk meets two links, but the closing line counts 1: the link to a file. The link to a
  // folder is passed over without being counted.
  const RunResult counted = ravlin({"convert", "-e", "1.2", "-n", "art"});
  EXPECT_TRUE(counted.err.ends_with(
      "\n1 skipped: a link not followed, not a regular file, or a file named twice; -v names "
      "them\n"))
      << counted.err;
  // These checks must stand before the next run, which makes both art/LINKED.Bbs and
  // elsewhere/sub/INNER.Bbs.
  EXPECT_TRUE(folder.read("art/OWN.Bbs"));
  EXPECT_FALSE(folder.read("art/LINKED.Bbs"));
  EXPECT_FALSE(folder.read("elsewhere/sub/INNER.Bbs"));

  // Named on the command line, a link is followed: to a file or a folder.
  const RunResult named = ravlin({"convert", "-e", "1.2", "art/LINKED.ans", "art-link"});
  EXPECT_EQ(named.status, 0) << named;
  // The BBS file of a named link goes beside the link and takes its name from it. For the linked
  // folder the files land in the real folder, elsewhere, because art-link leads there.
  EXPECT_TRUE(holds(folder, "art/LINKED.Bbs", convert_with_classic(classic_1_2, menu).bbs));
  EXPECT_TRUE(folder.read("elsewhere/REAL.Bbs"));
  EXPECT_TRUE(folder.read("elsewhere/sub/INNER.Bbs"));
  EXPECT_TRUE(holds(folder, "elsewhere/REAL.ans", menu));
}

TEST_F(EdgeCases, NamesWithTabsLineEndsAndBackslashesAreEscapedInTheReport) {
  // The name holds a real tab, a real line end and one backslash. The space has no need of an
  // escape and must come through as it is.
  const std::string name = "odd\tname\nwith\\ and space.ans";
  folder.write("art/" + name, menu);
  // This sequence is one that edition 1.2 stops on, so the file fails and its name is shown on
  // standard error as well as in the report.
  folder.write("art/bad\tone.ans", from_text("\x1B[?7h"));

  const RunResult result = ravlin({"convert", "-e", "1.2", "--report", "report.tsv", "art"});

  EXPECT_EQ(result.status, 1) << result;
  EXPECT_TRUE(folder.read("art/odd\tname\nwith\\ and space.Bbs"));
  EXPECT_NE(result.err.find("ravlin: art/bad\\tone.ans: failed: "), std::string::npos)
      << result.err;
  // A header and two files make 3 rows. An unescaped line end in a name would add a row, an
  // unescaped tab would shift the cells after it.
  const Rows rows = read_report(text_of("report.tsv"));
  ASSERT_EQ(rows.size(), 3U) << text_of("report.tsv");
  EXPECT_EQ(rows[1][0], "art/bad\\tone.ans");
  // The backslash is doubled, so a name with a backslash followed by t stays distinct from one
  // with a tab. Cell 6 is the output column.
  EXPECT_EQ(rows[2][0], "art/odd\\tname\\nwith\\\\ and space.ans");
  EXPECT_EQ(rows[2][6], "art/odd\\tname\\nwith\\\\ and space.Bbs");
}

// Terminals may act on C1 controls, raw (0x9B is a control sequence
// introducer) or as UTF-8 (C2 9B): they are escaped as the C0 ones are, on
// standard error, in the report and in view's name lines.
TEST_F(EdgeCases, NamesWithC1ControlsAreEscapedWhereverTheyAreShown) {
  // The literal is split because a hex escape takes every hex digit that follows: in one piece,
  // \x9B2 would be read as a single, too large value. The same holds for the 1 after \x9B below.
  folder.write(
      "art/raw\x9B"
      "2J.ans",
      from_text("\x1B[?7h"));
  folder.write(
      "art/utf\xC2\x9B"
      "1m.ans",
      menu);

  const RunResult result = ravlin({"convert", "-e", "1.2", "--report", "report.tsv", "art"});

  EXPECT_EQ(result.status, 1) << result;
  EXPECT_NE(result.err.find("ravlin: art/raw\\x9B2J.ans: failed: "), std::string::npos)
      << result.err;
  // The UTF-8 form ends in the byte 9B too, so this one search covers both names.
  EXPECT_EQ(result.err.find('\x9B'), std::string::npos) << result.err;
  const Rows rows = read_report(text_of("report.tsv"));
  ASSERT_EQ(rows.size(), 3U) << text_of("report.tsv");
  EXPECT_EQ(rows[1][0], "art/raw\\x9B2J.ans");
  EXPECT_EQ(rows[2][0], "art/utf\\xC2\\x9B1m.ans");
  EXPECT_EQ(rows[2][6], "art/utf\\xC2\\x9B1m.Bbs");

  // The BBS file comes from the run above. With the path given twice, view heads the output with a
  // name line, and the escape must hold there as well.
  const RunResult view = ravlin({"view", "--raw",
                                 "art/utf\xC2\x9B"
                                 "1m.Bbs",
                                 "art/utf\xC2\x9B"
                                 "1m.Bbs"});
  EXPECT_EQ(view.status, 0) << view;
  EXPECT_TRUE(view.out.starts_with("==> art/utf\\xC2\\x9B1m.Bbs <==\n")) << view.out;
}

// Twelve folders of 61 characters each, slash included, follow art: 3 + 732 = 735 characters. Each
// single name stays under the 255 bytes common file systems allow; it is the whole path that is
// long.
TEST_F(EdgeCases, PathsFarLongerThanTheClassicLimit) {
  std::string path = "art";
  for (int level = 0; level < 12; ++level)
    path += "/" + std::string(60, static_cast<char>('a' + level));
  const std::string name = std::string(200, 'n') + ".ans";
  folder.write(path + "/" + name, menu);

  const RunResult result = ravlin({"convert", "-e", "1.2", "-o", "out", "art"});

  EXPECT_EQ(result.status, 0) << result;
  // Dropping the 4 characters of art/ leaves 731; with a slash, 200 letters and .Bbs that makes
  // 936. The check on 900 guards the test itself, should the numbers above be changed.
  const std::string below = path.substr(4) + "/" + std::string(200, 'n') + ".Bbs";
  EXPECT_GT(below.size(), 900U);
  EXPECT_TRUE(holds(folder, "out/" + below, convert_with_classic(classic_1_2, menu).bbs));
}

// With --ext bbs, a second run must not take the first run's BBS files,
// nor walk into an output folder inside the collection.
TEST_F(EdgeCases, OwnOutputsAreNeverInputs) {
  // MENU.bbs in lower case is an input here, and MENU.Bbs is its output: the test needs a file
  // system that tells the two apart.
  folder.write("art/MENU.bbs", menu);
  folder.write("art/ROAD.ans", road);

  const RunResult first =
      ravlin({"convert", "-e", "1.2", "--ext", "ans,bbs", "-o", "art/out", "art"});
  // This run puts BBS files beside the inputs, so the last run finds earlier outputs both in art
  // and in art/out.
  const RunResult beside = ravlin({"convert", "-e", "1.2", "--ext", "ans,bbs", "art"});
  const RunResult second =
      ravlin({"convert", "-e", "1.2", "--ext", "ans,bbs", "-o", "art/out", "art"});

  EXPECT_EQ(first.status, 0) << first;
  EXPECT_EQ(beside.status, 0) << beside;
  EXPECT_EQ(second.status, 0) << second;
  // The 2 files are MENU.bbs and ROAD.ans, skipped because their BBS files are already in art/out.
  // An output taken as input would raise the total.
  EXPECT_NE(second.err.find("2 files: 0 converted, 0 failed, 2 skipped,"), std::string::npos)
      << second.err;
  EXPECT_EQ(entries_under(folder / "art"),
            (std::vector<std::string>{"MENU.Bbs", "MENU.bbs", "ROAD.Bbs", "ROAD.ans", "out/",
                                      "out/MENU.Bbs", "out/ROAD.Bbs"}));
}

TEST_F(EdgeCases, OutputFolderInsideTheCollectionIsNotWalked) {
  folder.write("art/ROAD.ans", road);
  // If the walk entered art/out, this file would be converted to art/out/out/STRAY.Bbs and show up
  // in the entries below.
  folder.write("art/out/STRAY.ans", menu);  // put there by hand

  const RunResult result = ravlin({"convert", "-e", "1.2", "-o", "art/out", "art"});

  EXPECT_EQ(result.status, 0) << result;
  EXPECT_EQ(entries_under(folder / "art"),
            (std::vector<std::string>{"ROAD.ans", "out/", "out/ROAD.Bbs", "out/STRAY.ans"}));
}

TEST_F(EdgeCases, ADirectoryWhereTheBbsFileGoesFailsThatFile) {
  folder.write("art/MENU.GBS", menu);
  folder.make_folder("art/ROAD.Bbs");
  folder.write("art/ROAD.ans", road);

  // With -f an existing name is no reason to skip, so the conversion goes on until it meets the
  // folder, which force does not replace. The other file must still be converted.
  const RunResult result = ravlin({"convert", "-e", "1.2", "-f", "art"});

  EXPECT_EQ(result.status, 1) << result;
  EXPECT_NE(result.err.find("ravlin: art/ROAD.ans: failed: Can't create art/ROAD.Bbs: "),
            std::string::npos)
      << result.err;
  EXPECT_TRUE(folder.read("art/MENU.Bbs"));
  EXPECT_TRUE(temporaries_under(folder.path()).empty());
}

TEST_F(EdgeCases, NewFilesGetTheUsualPermissions) {
  folder.write("art/MENU.GBS", menu);
  // The mask belongs to the whole process and is inherited by the program it starts. It is fixed
  // for this run, so the result does not depend on the caller's, and put back before any check can
  // end the test.
  const mode_t old_mask = ::umask(022);
  const RunResult result = ravlin({"convert", "-e", "1.2", "-o", "out/new", "art"});
  ::umask(old_mask);

  EXPECT_EQ(result.status, 0) << result;
  using std::filesystem::perms;
  // 0666 without the bits of 022 is 0644 for the file; for the folder, 0777 becomes 0755.
  EXPECT_EQ(std::filesystem::status(folder / "out/new/MENU.Bbs").permissions(),
            perms::owner_read | perms::owner_write | perms::group_read | perms::others_read);
  EXPECT_EQ(std::filesystem::status(folder / "out/new").permissions(),
            perms::all & ~(perms::group_write | perms::others_write));
}

}  // namespace
}  // namespace ravlin::testing
