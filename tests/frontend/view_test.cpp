// ravlin view end to end: the bytes it writes, several files after their
// names, files that cannot be read, input that is not a BBS screen,
// standard input, standard output that fails or goes away, usage errors.
#include <initializer_list>
#include <string>
#include <vector>

#include "frontend_test.hpp"
#include "view_fixture.hpp"

namespace ravlin::testing {
namespace {

// Each line ended by a line feed.
std::string lines(std::initializer_list<std::string> rows) {
  std::string out;
  for (const std::string& row : rows) out += row + "\n";
  return out;
}

const std::string box_utf8 = lines({
    "\x1B[96;44m╔" + repeat(10, "═") + "╗\x1B[0m",
    "\x1B[96;44m║\x1B[93m MAIN MENU\x1B[96m║\x1B[0m",
    "\x1B[96;44m╚" + repeat(10, "═") + "╝\x1B[0m",
    "\x1B[31;40;5mGo!\x1B[37;25m 1\x1B[0m",
    "",
    "\x1B[37;40m    \x1B[32m░▒▓█☺ B\x1B[0m",
    "\x1B[37;44m   \x1B[0m",
    "\x1B[97;40m" + repeat(80, "█") + "\x1B[0m",
    "\x1B[97;40mA\x1B[0m",
});

const std::string box_raw = lines({
    "\x1B[96;44m\xC9" + repeat(10, "\xCD") + "\xBB\x1B[0m",
    "\x1B[96;44m\xBA\x1B[93m MAIN MENU\x1B[96m\xBA\x1B[0m",
    "\x1B[96;44m\xC8" + repeat(10, "\xCD") + "\xBC\x1B[0m",
    "\x1B[31;40;5mGo!\x1B[37;25m 1\x1B[0m",
    "",
    "\x1B[37;40m    \x1B[32m\xB0\xB1\xB2\xDB. B\x1B[0m",
    "\x1B[37;44m   \x1B[0m",
    "\x1B[97;40m" + repeat(80, "\xDB") + "\x1B[0m",
    "\x1B[97;40mA\x1B[0m",
});

// One row of white text on black, as the screen of a file holding only text.
std::string text_row(const std::string& text) {
  return "\x1B[37;40m" + text + "\x1B[0m\n";
}

class View : public RavlinTest {};

TEST_F(View, WritesTheScreenAsUtf8GlyphsOrAsTheBytesThemselves) {
  folder.write("BOX.Bbs", box_screen());

  const RunResult utf8 = ravlin({"view", "BOX.Bbs"});
  EXPECT_EQ(utf8.status, 0) << utf8;
  EXPECT_EQ(utf8.out, box_utf8);
  EXPECT_EQ(utf8.err, "");

  const RunResult raw = ravlin({"view", "--raw", "BOX.Bbs"});
  EXPECT_EQ(raw.status, 0) << raw;
  EXPECT_EQ(raw.out, box_raw);
  EXPECT_EQ(raw.err, "");
}

TEST_F(View, StandardInputAlone) {
  folder.write("BOX.Bbs", box_screen());
  RunOptions piped;
  piped.input_file = folder / "BOX.Bbs";

  const RunResult result = ravlin({"view", "-"}, piped);

  EXPECT_EQ(result.status, 0) << result;
  EXPECT_EQ(result.out, box_utf8);
  EXPECT_EQ(result.err, "");
}

TEST_F(View, SeveralFilesEachAfterItsNameWithABlankLineBetween) {
  folder.write("A.Bbs", from_text("first"));
  folder.write("BOX.Bbs", box_screen());
  folder.write("EMPTY.Bbs", {});
  folder.write("input", from_text("piped"));
  RunOptions piped;
  piped.input_file = folder / "input";

  const RunResult result = ravlin({"view", "A.Bbs", "-", "EMPTY.Bbs", "BOX.Bbs"}, piped);

  EXPECT_EQ(result.status, 0) << result;
  EXPECT_EQ(result.out, "==> A.Bbs <==\n" + text_row("first") + "\n==> standard input <==\n" +
                            text_row("piped") +
                            "\n==> EMPTY.Bbs <==\n"
                            "\n==> BOX.Bbs <==\n" +
                            box_utf8);
  EXPECT_EQ(result.err, "");
}

// A file that cannot be opened or read shows nothing, not even its name
// line; the files around it are still shown. As root no permission keeps a
// file closed: a missing file, a folder, and a file whose read fails.
TEST_F(View, FilesThatCannotBeReadAreNamedOnStandardErrorAndTheOthersShown) {
  folder.write("A.Bbs", from_text("first"));
  folder.write("B.Bbs", from_text("last"));
  folder.make_folder("art");

  const RunResult result = ravlin(
      {"view", "missing.Bbs", "A.Bbs", "art", "/proc/self/mem", "odd\tname\x1B.Bbs", "B.Bbs"});

  EXPECT_EQ(result.status, 1) << result;
  EXPECT_EQ(result.out,
            "==> A.Bbs <==\n" + text_row("first") + "\n==> B.Bbs <==\n" + text_row("last"));
  EXPECT_EQ(result.err,
            "ravlin view: missing.Bbs: No such file or directory\n"
            "ravlin view: art: Is a directory\n"
            "ravlin view: /proc/self/mem: Input/output error\n"
            "ravlin view: odd\\tname\\x1B.Bbs: No such file or directory\n");

  const RunResult alone = ravlin({"view", "missing.Bbs"});
  EXPECT_EQ(alone.status, 1) << alone;
  EXPECT_EQ(alone.out, "");
  EXPECT_EQ(alone.err, "ravlin view: missing.Bbs: No such file or directory\n");
}

// An original is drawn through the ANSI terminal: the box drawn with ANSI
// sequences shows as the BBS box does, and its SAUCE record is not drawn.
TEST_F(View, AnOriginalShowsAsTheBbsFileThatDrawsTheSame) {
  Bytes sauced = box_original();
  const Bytes record = sauce_record();
  sauced.insert(sauced.end(), record.begin(), record.end());
  folder.write("BOX.GBS", box_original());
  folder.write("SAUCED.ans", sauced);
  folder.write("box.txt", box_original());

  for (const std::vector<std::string>& args : {std::vector<std::string>{"view", "BOX.GBS"},
                                               {"view", "SAUCED.ans"},
                                               {"view", "--ansi", "box.txt"}}) {
    const RunResult result = ravlin(args);
    EXPECT_EQ(result.status, 0) << result;
    EXPECT_EQ(result.out, box_utf8) << args.back();
    EXPECT_EQ(result.err, "");
  }

  RunOptions piped;
  piped.input_file = folder / "BOX.GBS";
  const RunResult standard_input = ravlin({"view", "--ansi", "-"}, piped);
  EXPECT_EQ(standard_input.out, box_utf8) << standard_input;

  // As a BBS file its sequences are bytes like any other: ESC is a glyph.
  const RunResult as_bbs = ravlin({"view", "--bbs", "BOX.GBS"});
  EXPECT_EQ(as_bbs.status, 0) << as_bbs;
  EXPECT_TRUE(as_bbs.out.starts_with("\x1B[37;40m←[2J←[1;36;44m╔")) << as_bbs.out;
}

struct BadInputCase {
  const char* label;
  const char* bbs;  // hex
  const char* shown;
};

// A command cut off by the end of the file is drawn as the bytes it holds
// (0x16 ▬, 0x01 ☺, 0x10 ►, 0x08 ◘, 0x05 ♣, 0x19 ↓), and so is what is no
// command at all.
const BadInputCase bad_input_cases[] = {
    {"VideoCodeAlone", "41 16", "A▬"},
    {"SetAttributeWithoutItsByte", "41 16 01 10", "A▬☺►"},
    {"GotoWithoutItsColumn", "41 16 08 05", "A▬◘♣"},
    {"RepeatWithoutItsCount", "41 19 42", "A↓B"},
    {"VideoCodeThatMakesNoCommand", "16 41 42", "▬AB"},
    {"AnsiArtInsteadOfABbsFile", "1B 5B 31 3B 33 31 6D 48 69", "←[1;31mHi"},
};

class BadInput : public RavlinTest, public ::testing::WithParamInterface<BadInputCase> {};

TEST_P(BadInput, IsDrawnAsFarAsItGoes) {
  folder.write("BAD.Bbs", from_hex(GetParam().bbs));

  const RunResult result = ravlin({"view", "BAD.Bbs"});

  EXPECT_EQ(result.status, 0) << result;
  EXPECT_EQ(result.out, text_row(GetParam().shown));
  EXPECT_EQ(result.err, "");
}

INSTANTIATE_TEST_SUITE_P(, BadInput, ::testing::ValuesIn(bad_input_cases), label_name);

TEST_F(View, EveryByteValueIsDrawnWithoutFailing) {
  Bytes every;
  for (unsigned round = 0; round < 3; ++round) {
    for (unsigned byte = 0; byte < 256; ++byte) every.push_back(static_cast<std::uint8_t>(byte));
  }
  folder.write("ALL.Bbs", every);

  const RunResult result = ravlin({"view", "ALL.Bbs"});

  EXPECT_EQ(result.status, 0) << result;
  EXPECT_NE(result.out, "");
  EXPECT_EQ(result.err, "");
}

// The screen holds 10,000 rows; what goes below them is left out, and
// standard error says so.
TEST_F(View, AScreenOfMoreThanTenThousandRowsIsCutThere) {
  Bytes full;
  for (int row = 1; row < 10'000; ++row) full.insert(full.end(), {'x', '\r', '\n'});
  full.push_back('x');
  folder.write("FULL.Bbs", full);
  Bytes beyond = full;
  beyond.insert(beyond.end(), {'\r', '\n', 'y'});
  folder.write("BEYOND.Bbs", beyond);
  const std::string rows = repeat(10'000, text_row("x"));

  const RunResult fits = ravlin({"view", "FULL.Bbs"});
  EXPECT_EQ(fits.status, 0) << fits;
  EXPECT_EQ(fits.out, rows);
  EXPECT_EQ(fits.err, "");

  const RunResult cut = ravlin({"view", "BEYOND.Bbs"});
  EXPECT_EQ(cut.status, 0) << cut;
  EXPECT_EQ(cut.out, rows);
  EXPECT_EQ(cut.err, "ravlin view: BEYOND.Bbs: more than 10,000 rows; the rest is not drawn\n");
}

// The first write error ends the run: the files after it would fail the
// same way. The program ignores SIGXFSZ, so a file-size limit is a message
// too, not a kill.
TEST_F(View, StandardOutputThatCannotBeWrittenFailsWithAMessage) {
  folder.write("BOX.Bbs", box_screen());
  RunOptions full;
  full.output_file = "/dev/full";

  const RunResult on_full = ravlin({"view", "BOX.Bbs", "BOX.Bbs"}, full);
  EXPECT_EQ(on_full.status, 1) << on_full;
  EXPECT_EQ(on_full.err, "ravlin view: Can't write standard output: No space left on device\n");

  RunOptions limited;
  limited.output_file = folder / "shown.txt";
  limited.file_size_limit = 100;
  const RunResult over_limit = ravlin({"view", "BOX.Bbs"}, limited);
  EXPECT_EQ(over_limit.signal, 0) << over_limit;
  EXPECT_EQ(over_limit.status, 1) << over_limit;
  EXPECT_EQ(over_limit.err, "ravlin view: Can't write standard output: File too large\n");
}

// A reader that stops early (head, a pager left with q) ends the program
// without a message, by SIGPIPE as any filter, so the shell sees status 141.
TEST_F(View, AReaderThatGoesAwayEndsItQuietly) {
  Bytes tall;
  for (int row = 0; row < 9'000; ++row) {
    const Bytes line = from_hex("19 41 50 0D 0A");  // a row of 80 A
    tall.insert(tall.end(), line.begin(), line.end());
  }
  folder.write("TALL.Bbs", tall);
  const std::string shell_command = "'" + std::string(ravlin_program) +
                                    "' view TALL.Bbs | head -n 1; echo \"status "
                                    "${PIPESTATUS[0]}\"";

  const RunResult result =
      run_program("/bin/bash", {"-c", shell_command}, {.working_folder = folder.path()});

  EXPECT_EQ(result.status, 0) << result;
  EXPECT_EQ(result.out, text_row(std::string(80, 'A')) + "status 141\n");
  EXPECT_EQ(result.err, "");
}

struct UsageCase {
  const char* label;
  std::vector<std::string> args;
  const char* message;  // the first line of standard error
};

const UsageCase usage_cases[] = {
    {"NoFile", {"view"}, "ravlin view: FILE is required"},
    {"UnknownOption", {"view", "--bogus", "A.Bbs"}, "ravlin view: "},
    {"StandardInputTwice",
     {"view", "-", "A.Bbs", "-"},
     "ravlin view: - (standard input) given more than once"},
};

class ViewUsage : public RavlinTest, public ::testing::WithParamInterface<UsageCase> {};

TEST_P(ViewUsage, Status2WithAHintAndNothingShown) {
  folder.write("A.Bbs", from_text("first"));

  const RunResult result = ravlin(GetParam().args);

  EXPECT_EQ(result.status, 2) << result;
  EXPECT_EQ(result.out, "");
  const auto line_end = result.err.find('\n');
  ASSERT_NE(line_end, std::string::npos) << result;
  EXPECT_TRUE(result.err.starts_with(GetParam().message)) << result.err;
  EXPECT_EQ(result.err.substr(line_end + 1), "Try 'ravlin view --help' for more information.\n");
}

INSTANTIATE_TEST_SUITE_P(, ViewUsage, ::testing::ValuesIn(usage_cases), label_name);

TEST_F(View, HelpNamesTheOptions) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"help", "view"}, {"view", "--help"}}) {
    const RunResult result = ravlin(args);
    EXPECT_EQ(result.status, 0) << result;
    EXPECT_NE(result.out.find("Usage: ravlin view"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("--raw"), std::string::npos) << result.out;
    EXPECT_EQ(result.err, "");
  }
  EXPECT_NE(ravlin({"--help"}).out.find("view"), std::string::npos);
}

}  // namespace
}  // namespace ravlin::testing
