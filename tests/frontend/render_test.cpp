// ravlin render end to end: the pictures it writes for originals and BBS
// files, decoded again with libpng; names beside the files and under -o;
// folders; standard input and output; iCE colours from --ice and from a
// SAUCE record; existing pictures; files that cannot be read; usage errors.
#include <string>
#include <vector>

#include "frontend_test.hpp"
#include "png_decode.hpp"

namespace ravlin::testing {
namespace {

// Colours as the picture must hold them, in the order red, green, blue. A bright colour has 0x55
// more in each channel than its plain one: blue 00 00 AA becomes 55 55 FF.
constexpr Pixel yellow{0xFF, 0xFF, 0x55};
constexpr Pixel blue{0x00, 0x00, 0xAA};
constexpr Pixel bright_blue{0x55, 0x55, 0xFF};
constexpr Pixel red{0xAA, 0x00, 0x00};
constexpr Pixel black{0x00, 0x00, 0x00};

// 'A' in bright yellow on blue, then a line below it 'B' in red on black,
// as ANSI art and as the BBS file it converts to.
const char* const original = "\x1b[2J\x1b[1;33;44mA\x1b[0m\r\n\x1b[31mB";
// Must stay in step with the original above, since a test compares the two pictures byte for byte.
// The 1E before 41 ('A') stands where the original has 1;33;44, and the 04 before 42 ('B') where
// it has 31.
const char* const converted = "0C 16 01 10 1E 41 16 01 10 07 0D 0A 16 01 10 04 42";

// A blinking 'X' in white on blue.
const char* const blinking = "\x1b[0;5;37;44mX";

// A picture that was never written becomes a result with an error text and no pixels, so a test
// fails with a message instead of reading an empty optional.
DecodedPng decoded(const std::optional<Bytes>& png) {
  if (!png) return {.width = 0, .height = 0, .rgb = {}, .error = "no such file"};
  return decode_png(*png);
}

// For a picture caught from standard output, which a RunResult holds as a string.
DecodedPng decoded(const std::string& png) {
  return decode_png(Bytes(png.begin(), png.end()));
}

// The first cell's glyph row 5 ('A': ##...##.) and the second row's cell.
void expect_known_picture(const DecodedPng& picture, const std::string& what) {
  // Stops before any pixel is read from a picture that did not decode. It leaves this function
  // only: the calling test goes on.
  ASSERT_EQ(picture.error, "") << what;
  // 80 columns of 8 pixels, and two rows of 16: the height follows the rows drawn, not a fixed
  // screen.
  EXPECT_EQ(picture.width, 640U) << what;
  EXPECT_EQ(picture.height, 32U) << what;
  // Pixels are given as x, then y. In row 5 of the 'A', x 0 is part of the glyph and has the
  // foreground, x 2 is a gap and has the background.
  EXPECT_EQ(picture.at(0, 5), yellow) << what;
  EXPECT_EQ(picture.at(2, 5), blue) << what;
  EXPECT_EQ(picture.at(0, 16 + 2), red) << what;  // 'B' has ######.. in its third row
  // x 72 is in the tenth cell of the first row, where nothing was drawn, so the blue of the 'A'
  // must not reach it.
  EXPECT_EQ(picture.at(std::size_t{9} * 8, 5), black) << what;
}

class Render : public RavlinTest {};

TEST_F(Render, AnOriginalAndItsConversionGiveTheSamePictureBesideEach) {
  folder.write("MENU.GBS", from_text(original));
  folder.write("MENU.Bbs", from_hex(converted));

  const RunResult result = ravlin({"render", "MENU.GBS", "MENU.Bbs"});

  EXPECT_EQ(result.status, 0) << result;
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.out, "");
  expect_known_picture(decoded(folder.read("MENU.GBS.png")), "MENU.GBS.png");
  expect_known_picture(decoded(folder.read("MENU.Bbs.png")), "MENU.Bbs.png");
  // Compares the files whole, not just the sampled pixels. Two missing files would be equal too,
  // which is why both are decoded first.
  EXPECT_EQ(folder.read("MENU.GBS.png"), folder.read("MENU.Bbs.png"));
}

// The output folder is not made beforehand, so the run has to create it and the pack folder inside
// it. Paths are kept from below the argument: "art" itself does not appear in them.
TEST_F(Render, AFolderIsWalkedForOriginalsIntoTheOutputFolder) {
  folder.write("art/pack/ONE.ans", from_text(original));
  folder.write("art/TWO.GBS", from_text(original));
  folder.write("art/pack/ONE.Bbs", from_hex(converted));  // not an original: not taken
  folder.write("art/notes.txt", from_text("text"));

  const RunResult result = ravlin({"render", "-o", "pictures", "art"});

  EXPECT_EQ(result.status, 0) << result;
  EXPECT_EQ(result.err, "");
  // The full list shows what was left out as well as what was drawn. The .png is added to the
  // whole name rather than replacing the extension, so pictures of ONE.ans and ONE.Bbs could stand
  // side by side.
  EXPECT_EQ(entries_under(folder / "pictures"),
            (std::vector<std::string>{"TWO.GBS.png", "pack/", "pack/ONE.ans.png"}));
  expect_known_picture(decoded(folder.read("pictures/pack/ONE.ans.png")), "ONE.ans.png");
}

TEST_F(Render, StandardInputAndDashOutputGoToStandardOutput) {
  folder.write("MENU.Bbs", from_hex(converted));
  folder.write("MENU.GBS", from_text(original));
  RunOptions piped;
  piped.input_file = folder / "MENU.Bbs";

  // Standard input has no name to tell its kind by. Without an option it is read as a BBS file;
  // the original further down needs --ansi.
  const RunResult from_input = ravlin({"render", "-"}, piped);
  EXPECT_EQ(from_input.status, 0) << from_input;
  expect_known_picture(decoded(from_input.out), "standard input");

  piped.input_file = folder / "MENU.GBS";
  const RunResult original_input = ravlin({"render", "--ansi", "-"}, piped);
  EXPECT_EQ(original_input.status, 0) << original_input;
  expect_known_picture(decoded(original_input.out), "standard input, --ansi");

  const RunResult to_output = ravlin({"render", "-o", "-", "MENU.GBS"});
  EXPECT_EQ(to_output.status, 0) << to_output;
  expect_known_picture(decoded(to_output.out), "-o -");
  // With -o - the picture goes to standard output alone, and none is left beside the input.
  EXPECT_FALSE(folder.read("MENU.GBS.png"));
}

// The background of the blinking X's cell, at a pixel its glyph leaves blank.
Pixel blink_background(const DecodedPng& picture) {
  EXPECT_EQ(picture.error, "");
  // The error check above does not stop the test, so the height is tested before a pixel is read
  // from what may be an empty picture.
  return picture.height > 0 ? picture.at(0, 0) : Pixel{};
}

TEST_F(Render, BlinkIsABrightBackgroundWithIceOrWhenTheSauceRecordAsks) {
  // The 0x1A ends the art and the record follows it. Neither may add a row, hence the height of
  // 16, one row of text, expected below.
  Bytes flagged = from_text(blinking) + from_hex("1A");
  Bytes record = sauce_record();
  record[105] = 0x01;  // the flags byte: iCE colours
  flagged.insert(flagged.end(), record.begin(), record.end());
  folder.write("PLAIN.ans", from_text(blinking));
  folder.write("FLAGGED.ans", flagged);
  folder.write("BLINK.Bbs", from_hex("16 01 10 17 16 02 58"));

  // No --ice here, so the record's flag is the one thing that can turn a background bright, and it
  // must do so for its own file alone.
  ASSERT_EQ(ravlin({"render", "PLAIN.ans", "FLAGGED.ans", "BLINK.Bbs"}).status, 0);
  EXPECT_EQ(blink_background(decoded(folder.read("PLAIN.ans.png"))), blue);
  EXPECT_EQ(blink_background(decoded(folder.read("FLAGGED.ans.png"))), bright_blue);
  EXPECT_EQ(decoded(folder.read("FLAGGED.ans.png")).height, 16U);  // the record is not drawn
  EXPECT_EQ(blink_background(decoded(folder.read("BLINK.Bbs.png"))), blue);

  // The pictures of the first run are still there. Without -f both files would be skipped, still
  // with status 0, and the old blue backgrounds would be read again.
  ASSERT_EQ(ravlin({"render", "-f", "--ice", "PLAIN.ans", "BLINK.Bbs"}).status, 0);
  EXPECT_EQ(blink_background(decoded(folder.read("PLAIN.ans.png"))), bright_blue);
  EXPECT_EQ(blink_background(decoded(folder.read("BLINK.Bbs.png"))), bright_blue);
}

TEST_F(Render, TheKindComesFromTheNameUnlessAnsiOrBbsSayOtherwise) {
  folder.write("ART.txt", from_text(original));
  folder.write("CONV.ans", from_hex(converted));

  ASSERT_EQ(ravlin({"render", "--ansi", "ART.txt"}).status, 0);
  ASSERT_EQ(ravlin({"render", "--bbs", "CONV.ans"}).status, 0);
  expect_known_picture(decoded(folder.read("ART.txt.png")), "ART.txt as an original");
  expect_known_picture(decoded(folder.read("CONV.ans.png")), "CONV.ans as a BBS file");

  // Drawn as the other kind, each shows its bytes as glyphs instead.
  ASSERT_EQ(ravlin({"render", "-f", "ART.txt"}).status, 0);
  // ART.txt alone was drawn again, this time without --ansi. CONV.ans.png is still the correct
  // picture checked above, so differing from it shows that the name .txt is not taken for an
  // original.
  EXPECT_NE(folder.read("ART.txt.png"), folder.read("CONV.ans.png"));
}

TEST_F(Render, AnExistingPictureIsKeptUnlessForced) {
  folder.write("MENU.GBS", from_text(original));
  folder.write("MENU.GBS.png", from_text("older"));

  const RunResult kept = ravlin({"render", "MENU.GBS"});
  // A skipped file is no failure: the status stays 0 and the reason goes to standard error.
  EXPECT_EQ(kept.status, 0) << kept;
  EXPECT_EQ(kept.err, "ravlin render: MENU.GBS: skipped: MENU.GBS.png exists\n");
  EXPECT_TRUE(holds(folder, "MENU.GBS.png", from_text("older")));

  const RunResult forced = ravlin({"render", "-f", "MENU.GBS"});
  EXPECT_EQ(forced.status, 0) << forced;
  EXPECT_EQ(forced.err, "");
  expect_known_picture(decoded(folder.read("MENU.GBS.png")), "forced");
  // Replacing a picture must leave no temporary file behind.
  EXPECT_EQ(temporaries_under(folder.path()), std::vector<std::string>{});
}

TEST_F(Render, FilesThatCannotBeReadOrWrittenAreNamedAndTheOthersDrawn) {
  folder.write("MENU.GBS", from_text(original));
  folder.make_folder("art");
  folder.make_folder("pictures/MENU.GBS.png");  // a folder where the picture goes

  // The good file stands between two bad ones, so the run has to go on after a failure. The two
  // fail at different steps: missing.ans cannot be opened, while /proc/self/mem opens but its
  // first read fails, as nothing is mapped at address 0.
  const RunResult result = ravlin({"render", "missing.ans", "MENU.GBS", "/proc/self/mem"});
  EXPECT_EQ(result.status, 1) << result;
  EXPECT_EQ(result.err,
            "ravlin render: missing.ans: No such file or directory\n"
            "ravlin render: /proc/self/mem: Input/output error\n");
  expect_known_picture(decoded(folder.read("MENU.GBS.png")), "MENU.GBS.png");

  // The -f matters: without it the folder of that name would count as an existing picture and be
  // skipped, and the failing write would not be reached.
  const RunResult blocked = ravlin({"render", "-f", "-o", "pictures", "MENU.GBS"});
  EXPECT_EQ(blocked.status, 1) << blocked;
  EXPECT_TRUE(
      blocked.err.starts_with("ravlin render: MENU.GBS: Can't create pictures/MENU.GBS.png:"))
      << blocked.err;
  // A write that fails has to clear away its temporary file too.
  EXPECT_EQ(temporaries_under(folder / "pictures"), std::vector<std::string>{});
}

TEST_F(Render, BadInputIsDrawnAsFarAsItGoes) {
  // Each file breaks off inside a command that follows a complete 'A': this one within a colour
  // sequence, the BBS file before the last byte of its 16 01 10 group.
  folder.write("CUT.ans", from_text("\x1b[1;33;44mA\x1b[1;3"));
  folder.write("CUT.Bbs", from_hex("16 01 10 1E 41 16 01"));

  const RunResult result = ravlin({"render", "CUT.ans", "CUT.Bbs"});

  EXPECT_EQ(result.status, 0) << result;
  const DecodedPng ansi = decoded(folder.read("CUT.ans.png"));
  const DecodedPng bbs = decoded(folder.read("CUT.Bbs.png"));
  ASSERT_EQ(ansi.error, "");
  ASSERT_EQ(bbs.error, "");
  EXPECT_EQ(ansi.at(0, 5), yellow);
  EXPECT_EQ(bbs.at(0, 5), yellow);
  // This pixel is in the second cell, in a gap of the glyph drawn there. It is blue because the
  // colours set for the 'A' still hold; a cell left undrawn would be black.
  EXPECT_EQ(bbs.at(8 + 2, 5), blue);  // the cut command's bytes drawn as glyphs
}

// The label becomes part of the test's name, so it has to be unique and made of letters, digits or
// underscores. The message is only how standard error begins, as the hint comes after it.
struct UsageCase {
  const char* label;
  std::vector<std::string> args;
  const char* message;
};

const UsageCase usage_cases[] = {
    {"NoFile", {"render"}, "ravlin render: FILE is required"},
    {"DashOutputForTwoFiles",
     {"render", "-o", "-", "A.ans", "B.ans"},
     "ravlin render: -o - writes one picture: give one FILE"},
    {"StandardInputTwice",
     {"render", "-", "-"},
     "ravlin render: - (standard input) given more than once"},
    {"AnsiAndBbs", {"render", "--ansi", "--bbs", "A.ans"}, "ravlin render: --ansi excludes --bbs"},
};

// The fixture supplies the folder and the program; WithParamInterface adds GetParam, which TEST_P
// needs.
class RenderUsage : public RavlinTest, public ::testing::WithParamInterface<UsageCase> {};

TEST_P(RenderUsage, Status2WithAHintAndNothingWritten) {
  // A.ans exists, so a refusal comes from the arguments and not from a missing file. It must also
  // be the only entry afterwards, which shows that no picture was begun.
  folder.write("A.ans", from_text(original));

  const RunResult result = ravlin(GetParam().args);

  EXPECT_EQ(result.status, 2) << result;
  EXPECT_EQ(result.out, "");
  EXPECT_TRUE(result.err.starts_with(GetParam().message)) << result.err;
  EXPECT_NE(result.err.find("Try 'ravlin render --help'"), std::string::npos) << result.err;
  EXPECT_EQ(entries_under(folder.path()), std::vector<std::string>{"A.ans"});
}

// The empty first argument leaves the suite without a prefix, and the lambda names each test by
// its label instead of its index.
INSTANTIATE_TEST_SUITE_P(, RenderUsage, ::testing::ValuesIn(usage_cases),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(Render, HelpNamesTheOptionsWithAnExample) {
  const RunResult result = ravlin({"render", "--help"});
  EXPECT_EQ(result.status, 0) << result;
  // Looks for a few fixed pieces, so the rest of the help can be reworded without changing this
  // test.
  for (const char* text :
       {"Usage: ravlin render", "--ice", "--ansi", "-o", "Example: ravlin render"}) {
    EXPECT_NE(result.out.find(text), std::string::npos) << text << " in " << result.out;
  }
  // The program's general help has to list the command as well.
  EXPECT_NE(ravlin({"--help"}).out.find("render"), std::string::npos);
}

}  // namespace
}  // namespace ravlin::testing
