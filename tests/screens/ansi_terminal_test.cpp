// The ANSI terminal: libvterm with the conventions of BBS screens, its
// screen growing downwards, and its colours as a 16-colour terminal shows
// them.
#include "screens/ansi_terminal.hpp"

#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "hex.hpp"
#include "screen_cases.hpp"

namespace ravlin::testing {
namespace {

// One input with the whole screen it must leave. Rows reached but left blank are listed as "",
// since the number of rows is compared too.
struct AnsiCase {
  std::string label;
  std::string ansi;
  std::vector<std::string> rows;  // every row the screen has
  screens::Position cursor;
};

// Each line ends in CR LF, so the cursor finishes at the start of the row after the last one: 300
// lines give 301 rows.
std::string lines(std::size_t count, const std::string& line) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) text += line + "\r\n";
  return text;
}

// Positions here count from 0 while those in escape sequences count from 1: ESC[3;5H and an X put
// the X at row 2, column 4 and leave the cursor at {2, 5}. After a full row the cursor stays at
// column 79 until the next character wraps it. Some literals are split in two because a hex escape
// would otherwise take in a following letter such as C or A as another digit.
const AnsiCase ansi_cases[] = {
    {"text", "Hi", {"Hi"}, {0, 2}},
    {"CR LF", "AB\r\nC", {"AB", "C"}, {1, 1}},
    {"LF keeps the column", "AB\nC", {"AB", "  C"}, {1, 3}},
    {"the wrap waits after column 80", times(80, 'A'), {times(80, 'A')}, {0, 79}},
    {"the wrap", times(80, 'A') + "B", {times(80, 'A'), "B"}, {1, 1}},
    {"ESC[2J also homes the cursor", "AB\r\nCD\x1B[2JX", {"X", ""}, {0, 1}},
    {"ESC[J does not home it", "AB\r\nCD\x1B[1;2H\x1B[JX", {"AX", ""}, {0, 2}},
    {"ESC[J erases from the cursor on", "ABCD\r\nEFGH\x1B[1;3H\x1B[J", {"AB", ""}, {0, 2}},
    {"ESC[1J erases up to the cursor",
     "ABCD\r\nEFGH\r\nIJ\x1B[2;2H\x1B[1J",
     {"", "  GH", "IJ"},
     {1, 1}},
    {"ESC[0;1J is ESC[J", "ABCD\x1B[1;3H\x1B[0;1J", {"AB"}, {0, 2}},
    {"ESC[s and ESC[u save and restore the position",
     "AB\x1B[sCD\r\nEF\x1B[uX",
     {"ABXD", "EF"},
     {0, 3}},
    {"ESC[u without ESC[s goes home", "AB\r\nC\x1B[uX", {"XB", "C"}, {0, 1}},
    {"0x1A ends the input", "AB\x1A\r\nCD", {"AB"}, {0, 2}},
    {"0x00 is a blank in the current colours", std::string("A\0B", 3), {"A B"}, {0, 3}},
    {"tab, backspace and bell are controls",
     "A\tB\x08\x08"
     "C\x07",
     {"A      CB"},
     {0, 8}},
    {"other control bytes and 0x7F are glyphs",
     "\x01\x0B\x0C\x0E\x7F",
     {"\x01\x0B\x0C\x0E\x7F"},
     {0, 5}},
    {"code page 437 bytes come back as themselves",
     "\xB0\xDB\x80\xFF"
     "A",
     {"\xB0\xDB\x80\xFF"
      "A"},
     {0, 5}},
    {"a character set is not changed", "\x1B(0`\x1B(B`", {"``"}, {0, 2}},
    {"a character set chosen changes nothing for text after a drawn byte",
     "\x1B(0\x04q\xB0q",
     {"\x04q\xB0q"},
     {0, 4}},
    {"goto", "\x1B[3;5HX", {"", "", "    X"}, {2, 5}},
    {"a goto far down grows the screen",
     "\x1B[250;1HX",
     joined(with_empty_rows({}, 249), {"X"}),
     {249, 1}},
    {"cursor down grows the screen",
     "A\x1B[100BX",
     joined(with_empty_rows({"A"}, 99), {" X"}),
     {100, 2}},
    {"many lines: nothing scrolls off",
     lines(300, "x"),
     with_empty_rows(std::vector<std::string>(300, "x"), 1),
     {300, 0}},
    {"long wrapped lines: nothing scrolls off",
     times(std::size_t{80} * 150, 'w'),
     std::vector<std::string>(150, times(80, 'w')),
     {149, 79}},
    {"an escape sequence cut off at the end does nothing", "AB\x1B[3", {"AB"}, {0, 2}},
    {"a control ends a sequence, which changes nothing, and what follows is text",
     "AB\r\nCD\x1B[\r2J",
     {"AB", "2J"},
     {1, 2}},
    {"line feeds inside an escape sequence cut off by another",
     "\x1B#" + times(70, '\n') + "\x1B[mX",
     joined(with_empty_rows({}, 70), {"X"}),
     {70, 1}},
    // What libvterm mishandles is handled before it: it would loop for ever
    // repeating a glyph when it has drawn none, write past its 16 numbers,
    // and read memory it should not answering ESC P $ q.
    {"ESC[b with nothing drawn yet draws nothing", "\x1B[b", {""}, {0, 0}},
    {"ESC[1b after a goto with nothing drawn", "\x1B[H\x1B[1b", {""}, {0, 0}},
    {"ESC[b on a new line with nothing drawn", "\r\n\x1B[b", {"", ""}, {1, 0}},
    {"ESC and a control: the control, then text", "\x1B\r[b", {"[b"}, {0, 2}},
    {"ESC[b after an ESC cut off", "\x1B\x1B[b", {""}, {0, 0}},
    {"ESC[b changes nothing after a glyph", "AB\r\n\x1B[3bC", {"AB", "C"}, {1, 1}},
    {"ESC[b changes nothing, whatever its count", "A\x1B[200b", {"A"}, {0, 1}},
    {"more than 16 numbers in a sequence", "\x1B[" + times(40, ';') + "1mX", {"X"}, {0, 1}},
    {"more than 16 numbers in a sequence cut off by another",
     "\x1B[" + times(20, ';') + "1\x1B[mX",
     {"X"},
     {0, 1}},
    {"a control ends a long sequence too: the rest is text",
     "A\x1B[\r\n" + times(2046, ';') + "X",
     [] {
       std::vector<std::string> rows{"A"};
       // The CR ends the sequence and the LF moves to row 1, where the 2046 semicolons are plain
       // text: 25 full rows take 2000, and the 46 left share the last row with the X. That makes
       // 27 rows, the last being row 26.
       for (int row = 0; row < 25; ++row) rows.push_back(times(80, ';'));
       rows.push_back(times(46, ';') + "X");
       return rows;
     }(),
     {26, 47}},
    {"numbers are read in 16 bits: one too large wraps",
     "\x1B[" + times(40, '9') + "CX",
     {" X"},
     {0, 2}},
    {"ESC # 8 changes nothing", "A\r\nB\x1B#8", {"A", "B"}, {1, 1}},
    {"ESC # and a byte that ends it: the byte is drawn",
     "A\x1B#\xFF\x01"
     "8",
     {"A\xFF\x01"
      "8"},
     {0, 4}},
    {"ESC # 8 and ESC[b change nothing", "\x1B#8\x1B[3b", {""}, {0, 0}},
    {"ESC[L changes nothing", "A\r\nB\r\nC\x1B[2;1H\x1B[L", {"A", "B", "C"}, {1, 0}},
    {"ESC[M changes nothing", "A\r\nB\r\nC\x1B[1;1H\x1B[M", {"A", "B", "C"}, {0, 0}},
    {"ESC and M changes nothing", "A\r\nB\x1B[HX\x1BM", {"X", "B"}, {0, 1}},
    {"ESC[@ changes nothing", "ABC\x1B[1;2H\x1B[2@", {"ABC"}, {0, 1}},
    {"ESC P changes nothing: what follows is text", "\x1BP$qS\x07X", {"$qSX"}, {0, 4}},
    {"a drawn byte after ESC ends it: the ESC alone is dropped",
     "A\x1B\x01\x80[31mB\x1B\xB0P$qm\x07X",
     {"A\x01\x80[31mB\xB0P$qmX"},
     {0, 14}},
    {"a sequence cut off by one kept from libvterm",
     "\x1B[" + times(15, ';') + "\x1B[s;1mX",
     {";1mX"},
     {0, 4}},
    {"ESC, intermediates and a final byte change nothing",
     "\x1B%[5b\x1B(P$qS\x07X",
     {"5b$qSX"},
     {0, 6}},
    {"controls after ESC P are obeyed", "A\x1BP\r$\nq\"q\x1B\\X", {"$", " q\"qX"}, {1, 5}},
};

class AnsiTest : public ::testing::TestWithParam<AnsiCase> {};

TEST_P(AnsiTest, DrawsTheScreen) {
  const AnsiCase& c = GetParam();
  const Bytes input = from_text(c.ansi);
  // Small pieces cut escape sequences in the middle, so these runs pass only if the terminal keeps
  // its parsing state from one feed to the next.
  for (const std::size_t piece : {std::size_t{0}, std::size_t{1}, std::size_t{5}}) {
    SCOPED_TRACE("pieces of " + std::to_string(piece));
    // A new terminal for each piece size, so that nothing drawn or half parsed carries over.
    screens::AnsiTerminal terminal;
    feed_in_pieces(terminal, input, piece);
    EXPECT_EQ(screen_text(terminal.screen()), c.rows);
    EXPECT_EQ(terminal.screen().cursor, c.cursor);
    EXPECT_FALSE(terminal.screen().overflowed());
  }
}

// The last argument makes the test names, which googletest needs to be distinct within a suite.
INSTANTIATE_TEST_SUITE_P(Input, AnsiTest, ::testing::ValuesIn(ansi_cases), label_name);

// Checks a single cell. The expected cell lists character, foreground, background and blink, with
// colours as numbers from 0 to 15. Their order is not that of the escape codes: red is 31 in a
// sequence but 4 here, and 4 + 8 = 12 when bright.
struct AnsiColourCase {
  std::string label;
  std::string ansi;
  screens::Position at;
  screens::Cell expected;
};

std::string repeated(const std::string& text, std::size_t count) {
  std::string all;
  for (std::size_t i = 0; i < count; ++i) all += text;
  return all;
}

// Bold brightens the foreground before reverse video swaps the two: 1;7;34 makes blue 1 into 9,
// which then becomes the background, with 0 in front. The long case has 2 + 14 + 2 = 18 numbers:
// red made bold is 12, on blue, 1, and the final 7 swaps them to 1 on 12. Its blink comes from the
// 5 near the start and its swap from the very last number, so dropping numbers at either end would
// show.
const AnsiColourCase ansi_colour_cases[] = {
    {"white on black at the start", "A", {0, 0}, {'A', 7, 0, false}},
    {"red", "\x1B[31mA", {0, 0}, {'A', converter::colour::red, 0, false}},
    {"yellow on cyan",
     "\x1B[33;46mA",
     {0, 0},
     {'A', converter::colour::yellow, converter::colour::cyan, false}},
    {"bold is the bright form", "\x1B[1;31mA", {0, 0}, {'A', 12, 0, false}},
    {"bold on black is dark grey", "\x1B[30;1mA", {0, 0}, {'A', 8, 0, false}},
    {"bold on the default foreground", "\x1B[1mA", {0, 0}, {'A', 15, 0, false}},
    {"bright foregrounds 90-97", "\x1B[94mA", {0, 0}, {'A', 9, 0, false}},
    {"bright backgrounds 100-107", "\x1B[101mA", {0, 0}, {'A', 7, 12, false}},
    {"reverse video",
     "\x1B[31;44;7mA",
     {0, 0},
     {'A', converter::colour::blue, converter::colour::red, false}},
    {"reverse video of a bold foreground", "\x1B[1;7;34mA", {0, 0}, {'A', 0, 9, false}},
    {"blink", "\x1B[5mA", {0, 0}, {'A', 7, 0, true}},
    {"reset", "\x1B[1;5;31;44m\x1B[0mA", {0, 0}, {'A', 7, 0, false}},
    {"ESC[m resets too", "\x1B[1;5;31;44m\x1B[mA", {0, 0}, {'A', 7, 0, false}},
    {"underline changes no colour", "\x1B[4mA", {0, 0}, {'A', 7, 0, false}},
    {"39 and 49 are the default colours", "\x1B[31;44m\x1B[39;49mA", {0, 0}, {'A', 7, 0, false}},
    {"a clear in the current colours", "AB\x1B[44m\x1B[2J", {0, 79}, {' ', 7, 1, false}},
    {"a clear reaches every row so far", "A\r\n\r\nB\x1B[41m\x1B[2J", {2, 5}, {' ', 7, 4, false}},
    {"a row reached after a clear is blank on black",
     "\x1B[44m\x1B[2J\x1B[3;1H",
     {2, 0},
     {' ', 7, 0, false}},
    {"of more than 16 numbers, every one counts",
     "\x1B[31;5" + repeated(";1", 14) + ";44;7mA",
     {0, 0},
     {'A', 1, 12, true}},
    {"erase to the end of the line in the current colours",
     "ABC\x1B[1;2H\x1B[42m\x1B[K",
     {0, 2},
     {' ', 7, 2, false}},
};

class AnsiColourTest : public ::testing::TestWithParam<AnsiColourCase> {};

TEST_P(AnsiColourTest, ShowsColoursAs16ColourTerminal) {
  const AnsiColourCase& c = GetParam();
  const screens::Screen screen = screens::draw_ansi(from_text(c.ansi));
  // Stops the test before at() is asked for a row the screen does not have.
  ASSERT_LT(c.at.row, screen.rows());
  EXPECT_EQ(screen.at(c.at.row, c.at.column), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Colours, AnsiColourTest, ::testing::ValuesIn(ansi_colour_cases),
                         label_name);

TEST(AnsiColours, TheEightColoursInTheirOrder) {
  // Foregrounds run from 30 up while backgrounds run from 47 down, so eight cells cover every
  // colour in both roles.
  const screens::Screen screen = screens::draw_ansi(from_text(
      "\x1B[30;47mA\x1B[31;46mA\x1B[32;45mA\x1B[33;44mA\x1B[34;43mA\x1B[35;42mA\x1B[36;41mA"
      "\x1B[37;40mA"));
  // Listed in the order of the escape codes, 30 to 37, so that the index is the code's last digit.
  const std::uint8_t colours[] = {converter::colour::black, converter::colour::red,
                                  converter::colour::green, converter::colour::yellow,
                                  converter::colour::blue,  converter::colour::magenta,
                                  converter::colour::cyan,  converter::colour::white};
  for (std::size_t i = 0; i < 8; ++i) {
    EXPECT_EQ(screen.at(0, i).foreground, colours[i]);
    // Cell i was drawn with background 47 - i: cell 1 has 46, cyan, which is colours[6].
    EXPECT_EQ(screen.at(0, i).background, colours[7 - i]);
  }
}

TEST(AnsiColours, TrueColourIsTheNearestOfSixteen) {
  const screens::Screen screen =
      screens::draw_ansi(from_text("\x1B[38;2;0;0;250mA\x1B[48;5;196mB"));
  // The mask drops the brightness bit, so plain blue and bright blue both pass; only the hue is
  // fixed here.
  EXPECT_EQ(screen.at(0, 0).foreground & 0x07, converter::colour::blue);
  // Palette entry 196 is pure red in the usual 256-colour cube: 196 - 16 = 180 = 5 * 36, full red
  // with no green or blue.
  EXPECT_EQ(screen.at(0, 1).background & 0x07, converter::colour::red);
}

// The screen grows as the cursor goes down; a wrap waiting in column 80
// must survive that, wherever it falls.
TEST(AnsiGrowth, TheWrapSurvivesTheScreenGrowing) {
  // Starting on each of 140 rows in turn makes the waiting wrap meet the growth of the screen at
  // many different heights.
  for (std::size_t row = 1; row <= 140; ++row) {
    SCOPED_TRACE("row " + std::to_string(row));
    // The 80 A's leave the wrap waiting, ESC[m comes between without using it up, and the B then
    // has to take it. The 70 empty lines push the screen further down afterwards.
    const std::string input =
        "\x1B[" + std::to_string(row) + ";1H" + times(80, 'A') + "\x1B[mB" + lines(70, "");
    const screens::Screen screen = screens::draw_ansi(from_text(input));
    // The B stands on row index row, and 70 line feeds lead to index row + 70, hence row + 71
    // rows: 72 for the first round. The reads below depend on these rows existing.
    ASSERT_EQ(screen.rows(), row + 71);
    EXPECT_EQ(screen.at(row - 1, 79).character, 'A');
    EXPECT_EQ(screen.at(row, 0).character, 'B');
    // A second B or a leftover A here would mean the wrap was carried out wrongly or twice.
    EXPECT_EQ(screen.at(row, 1).character, ' ');
  }
}

// Nothing scrolls and nothing more is drawn once a line goes below.
TEST(AnsiLimits, AScreenStopsAtItsLastRow) {
  std::string input;
  // Each line holds its own number, so a row's text tells whether it is still where it was drawn.
  for (std::size_t i = 0; i < screens::Screen::max_rows + 5; ++i)
    input += std::to_string(i) + "\r\n";
  const screens::Screen screen = screens::draw_ansi(from_text(input));
  EXPECT_EQ(screen.rows(), screens::Screen::max_rows);
  EXPECT_TRUE(screen.overflowed());
  const std::vector<std::string> rows = screen_text(screen);
  EXPECT_EQ(rows.front(), "0");
  // With the first row still "0", this shows that the five extra lines were dropped and did not
  // push earlier ones out.
  EXPECT_EQ(rows.back(), std::to_string(screens::Screen::max_rows - 1));
}

// Where the cursor stops once the drawing goes below the last row, whether
// the input comes whole or in pieces.
TEST(AnsiLimits, TheCursorStopsOnTheLastRowHoweverTheInputIsFed) {
  const std::size_t last = screens::Screen::max_rows - 1;
  // Starting from row 0, this many line feeds reach the last row, still in column 0 and without
  // overflowing.
  const std::string to_last_row(last, '\n');
  // In the first two cases 69 + 20 = 89 characters are sent: 80 fill the last row, and the next
  // would wrap below it, which leaves the cursor in column 0. In the other two the move down is
  // refused, the column stays at 3 or 4, and the letter after it does not advance the cursor.
  const struct {
    std::string label;
    std::string ansi;
    screens::Position cursor;
  } cases[] = {
      {"text that wraps below",
       to_last_row + std::string(69, 'x') + std::string(20, 'y'),
       {last, 0}},
      {"text after a sequence that wraps below",
       to_last_row + std::string(69, 'x') + "\x1B[0m" + std::string(20, 'y'),
       {last, 0}},
      {"a line feed below", to_last_row + "abc\nd", {last, 3}},
      {"a cursor down below", to_last_row + "abcd\x1B[5Be", {last, 4}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // The sizes place the cuts differently around the character that overflows; the cursor must
    // not depend on where a feed ends.
    for (const std::size_t piece :
         {std::size_t{0}, std::size_t{1}, std::size_t{5}, std::size_t{7}}) {
      SCOPED_TRACE("pieces of " + std::to_string(piece));
      screens::AnsiTerminal terminal;
      feed_in_pieces(terminal, from_text(c.ansi), piece);
      EXPECT_TRUE(terminal.screen().overflowed());
      EXPECT_EQ(terminal.screen().cursor, c.cursor);
    }
  }
}

TEST(AnsiLimits, AGotoBelowTheLastRowOverflows) {
  // Relies on max_rows being below 20,000. If the limit is raised to that or more, this goto fits
  // on the screen and the test fails until its row is raised too.
  const screens::Screen screen = screens::draw_ansi(from_text("\x1B[20000;1HX"));
  EXPECT_EQ(screen.rows(), screens::Screen::max_rows);
  EXPECT_TRUE(screen.overflowed());
}

TEST(AnsiTerminal, EndsAt0x1A) {
  screens::AnsiTerminal terminal;
  terminal.feed(from_text("A\x1A"));
  EXPECT_TRUE(terminal.ended());
  // Feeding after the end is allowed and has no effect: the B must not appear, although it comes
  // in a separate call.
  terminal.feed(from_text("B"));
  terminal.finish();
  EXPECT_EQ(screen_text(terminal.screen()), std::vector<std::string>{"A"});
}

// Bytes of every kind, escape sequences and their pieces among them, in
// pieces of every size: both terminals draw something and stay within
// their screens (the sanitizer build checks the memory).
TEST(AnyInput, NeitherTerminalFails) {
  // A fixed seed gives the same inputs on each run, so a failing round can be repeated.
  std::mt19937 random(20240613);
  // Fragments more than whole sequences: put side by side at random they form valid, cut off and
  // oversized ones, which single random bytes would seldom do.
  const std::string pieces[] = {"\x1B[",    "\x1B",         ";",    "2J",   "s",    "u",
                                "H",        "999",          "B",    "\r\n", "\x16", "\x19",
                                "\x16\x08", "\x16\x01\x10", "\x0C", "m",    "?"};
  for (int round = 0; round < 200; ++round) {
    Bytes input;
    const std::size_t size = random() % 3000;
    // The size is checked before adding, so a fragment of up to three bytes can take the input at
    // most two past it. A size of 0 is possible and leaves the input empty.
    while (input.size() < size) {
      // About one addition in three is a fragment; the others are single bytes of any value.
      if (random() % 3 == 0) {
        const std::string& piece = pieces[random() % std::size(pieces)];
        input.insert(input.end(), piece.begin(), piece.end());
      } else {
        input.push_back(static_cast<std::uint8_t>(random()));
      }
    }
    // From 1 to 64 bytes a feed, the same for both terminals within a round.
    const std::size_t step = 1 + random() % 64;
    screens::AnsiTerminal ansi;
    screens::BbsTerminal bbs;
    for (std::size_t at = 0; at < input.size(); at += step) {
      const std::span<const std::uint8_t> piece =
          std::span<const std::uint8_t>(input).subspan(at, std::min(step, input.size() - at));
      ansi.feed(piece);
      bbs.feed(piece);
    }
    // Also called when the input was empty and nothing was fed, so a screen must have its first
    // row even then.
    ansi.finish();
    bbs.finish();
    for (const screens::Screen* screen :
         std::array<const screens::Screen*, 2>{&ansi.screen(), &bbs.screen()}) {
      ASSERT_GE(screen->rows(), 1U);
      ASSERT_LE(screen->rows(), screens::Screen::max_rows);
      ASSERT_LT(screen->cursor.row, screen->rows());
      // Holds while a wrap is waiting too: the cursor then stands in the last column, not one past
      // it.
      ASSERT_LT(screen->cursor.column, screens::Screen::width);
    }
  }
}

}  // namespace
}  // namespace ravlin::testing
