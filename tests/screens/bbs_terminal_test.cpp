// The BBS terminal: what each command does to the screen and the cursor,
// at the edges of the screen, with the wrap at column 80, and with bytes
// that make no command.
#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <string>
#include <vector>

#include "hex.hpp"
#include "screen_cases.hpp"
#include "screens/bbs_terminal.hpp"

namespace ravlin::testing {
namespace {

// Runs byte streams through the BBS terminal and compares the result with tables of expected
// screens. The two short helpers turn hexadecimal and text into bytes, and + joins them, so one
// case can mix commands with literals. ModelTest feeds a terminal piece by piece and checks rows,
// cursor and the waiting wrap; ColourTest draws a whole stream at once and checks one cell. The
// last two tests build long streams that reach the row limit. The tests share only constant
// tables, and each draws on a screen of its own.
Bytes h(std::string_view hex) {
  return from_hex(hex);
}
Bytes t(std::string_view text) {
  return from_text(text);
}

// Positions here count from 0, while the goto bytes count from 1: 16 08 03 05 and then X puts the
// X in row 2, column 4, and leaves the cursor at {2, 5}. A blank row is written as an empty
// string, but blanks to the left of a glyph are spelled out.
struct ModelCase {
  std::string label;
  Bytes bbs;
  std::vector<std::string> rows;  // every row the screen has
  screens::Position cursor;
  // The cursor alone cannot show this: 80 literals leave it at {0, 79} with the wrap waiting,
  // while a left and one more literal after them leave it at {0, 79} with none.
  bool wrap_pending = false;
};

// Objects in one file are initialised in the order they are defined, so this string must stay
// above row_of_a, and both above model_cases, which copies them.
const std::string a80 = times(80, 'A');
const Bytes row_of_a = from_text(a80);  // 80 literals, up to column 80

// A repeat is 19, the byte, then the count. 19 41 FF draws 255 = 3 * 80 + 15 cells, so three full
// rows and 15 more, with the cursor at {3, 15}; A0 is 160 = 2 * 80 and ends with the wrap waiting.
// Strings such as "\x16" "A" are split because the A would otherwise be read as a further
// hexadecimal digit, and those holding a zero byte give their length because they would otherwise
// end at it.
const ModelCase model_cases[] = {
    {"nothing: one blank row", {}, {""}, {0, 0}},
    {"literals advance the cursor", t("Hi"), {"Hi"}, {0, 2}},
    {"CR returns to column 1", t("AB\rC"), {"CB"}, {0, 1}},
    {"LF moves down and keeps the column", t("AB\nC"), {"AB", "  C"}, {1, 3}},
    {"CR LF", t("AB\r\nC"), {"AB", "C"}, {1, 1}},
    {"clear blanks every row and homes", t("AB\r\nCD") + h("0C") + t("E"), {"E", ""}, {0, 1}},
    {"up", t("A\r\nB") + h("16 03") + t("C"), {"AC", "B"}, {0, 2}},
    {"up stops at row 1", t("A") + h("16 03 16 03") + t("B"), {"AB"}, {0, 2}},
    {"down adds a row", t("A") + h("16 04") + t("B"), {"A", " B"}, {1, 2}},
    {"left", t("AB") + h("16 05 16 05") + t("C"), {"CB"}, {0, 1}},
    {"left stops at column 1", h("16 05") + t("A"), {"A"}, {0, 1}},
    {"right", h("16 06") + t("A"), {" A"}, {0, 2}},
    {"right stops at column 80",
     h("16 08 01 50 16 06 16 06") + t("A"),
     {times(79, ' ') + "A"},
     {0, 79},
     true},
    {"code 7 changes nothing", t("A") + h("16 07") + t("B"), {"AB"}, {0, 2}},
    {"set attribute and blink draw nothing",
     t("A") + h("16 01 10 9E 16 02") + t("B"),
     {"AB"},
     {0, 2}},
    {"goto", h("16 08 03 05") + t("X"), {"", "", "    X"}, {2, 5}},
    {"goto 0 0 counts as 1 1", t("AB") + h("16 08 00 00") + t("C"), {"CB"}, {0, 1}},
    {"goto row 0 counts as row 1", t("A\r\n") + h("16 08 00 03") + t("C"), {"A C", ""}, {0, 3}},
    {"goto column 80", h("16 08 01 50") + t("X"), {times(79, ' ') + "X"}, {0, 79}, true},
    {"goto past column 80 counts as 80",
     h("16 08 01 FF") + t("X"),
     {times(79, ' ') + "X"},
     {0, 79},
     true},
    {"goto row 250 grows the screen to 250 rows",
     h("16 08 FA 01") + t("X"),
     joined(with_empty_rows({}, 249), {"X"}),
     {249, 1}},
    {"goto up into the screen adds no row",
     t("A\r\nB\r\nC") + h("16 08 01 02") + t("X"),
     {"AX", "B", "C"},
     {0, 2}},

    {"after column 80 the cursor waits there", row_of_a, {a80}, {0, 79}, true},
    {"the next literal wraps to column 1 of the next row", row_of_a + t("B"), {a80, "B"}, {1, 1}},
    {"CR cancels the wrap", row_of_a + t("\rB"), {"B" + times(79, 'A')}, {0, 1}},
    {"LF cancels the wrap", row_of_a + t("\nB"), {a80, times(79, ' ') + "B"}, {1, 79}, true},
    {"left cancels the wrap", row_of_a + h("16 05") + t("B"), {times(78, 'A') + "BA"}, {0, 79}},
    {"right cancels the wrap",
     row_of_a + h("16 06") + t("B"),
     {times(79, 'A') + "B"},
     {0, 79},
     true},
    {"up cancels the wrap",
     t("\r\n") + row_of_a + h("16 03") + t("B"),
     {times(79, ' ') + "B", a80},
     {0, 79},
     true},
    {"down cancels the wrap",
     row_of_a + h("16 04") + t("B"),
     {a80, times(79, ' ') + "B"},
     {1, 79},
     true},
    {"goto cancels the wrap", row_of_a + h("16 08 01 01") + t("B"), {"B" + times(79, 'A')}, {0, 1}},
    {"clear cancels the wrap", row_of_a + h("0C") + t("B"), {"B"}, {0, 1}},
    {"set attribute keeps the wrap", row_of_a + h("16 01 10 07") + t("B"), {a80, "B"}, {1, 1}},
    {"blink keeps the wrap", row_of_a + h("16 02") + t("B"), {a80, "B"}, {1, 1}},
    {"code 7 keeps the wrap", row_of_a + h("16 07") + t("B"), {a80, "B"}, {1, 1}},

    {"repeat", h("19 41 05"), {"AAAAA"}, {0, 5}},
    {"a repeat wraps", h("19 41 FF"), {a80, a80, a80, times(15, 'A')}, {3, 15}},
    {"a repeat that ends in column 80 leaves the wrap waiting",
     h("19 41 A0"),
     {a80, a80},
     {1, 79},
     true},
    {"a repeat of 0 draws nothing", t("A") + h("19 41 00") + t("B"), {"AB"}, {0, 2}},
    {"a repeat draws control bytes as literals",
     h("19 0D 03 19 16 02 19 19 02"),
     {"\r\r\r\x16\x16\x19\x19"},
     {0, 7}},
    {"a repeat of the attribute lead", h("19 10 03"), {"\x10\x10\x10"}, {0, 3}},

    {"16 before a byte that makes no command is a literal",
     h("16 09") + t("A"),
     {"\x16\tA"},
     {0, 3}},
    {"16 00", h("16 00"), {std::string("\x16\0", 2)}, {0, 2}},
    {"16 before code 9", h("16 09 16 FF"), {"\x16\t\x16\xFF"}, {0, 4}},
    {"16 16 02: the second 16 starts the command",
     h("16 16 02") + t("A"),
     {"\x16"
      "A"},
     {0, 2}},
    {"16 01 without the attribute lead is three literals",
     h("16 01 20") + t("A"),
     {"\x16\x01 A"},
     {0, 4}},
    {"a command after a false start",
     h("16 01 16 01 10 1F") + t("A"),
     {"\x16\x01"
      "A"},
     {0, 3}},
    {"0x1A, ESC and 0x00 are literals", h("1A 1B 00 41"), {std::string("\x1A\x1B\0A", 4)}, {0, 4}},

    {"truncated: 16 at the end", t("A") + h("16"), {"A\x16"}, {0, 2}},
    {"truncated: set attribute", t("A") + h("16 01 10"), {"A\x16\x01\x10"}, {0, 4}},
    {"truncated: goto", h("16 08 05"), {"\x16\x08\x05"}, {0, 3}},
    {"truncated: a goto whose row is 16", h("16 08 16"), {"\x16\x08\x16"}, {0, 3}},
    {"truncated: a goto whose row is 19", h("16 08 19"), {"\x16\x08\x19"}, {0, 3}},
    {"truncated: repeat",
     h("19 41"),
     {"\x19"
      "A"},
     {0, 2}},
    {"truncated: 19 alone", h("19"), {"\x19"}, {0, 1}},
};

class ModelTest : public ::testing::TestWithParam<ModelCase> {};

// Every case whole and in pieces of one, two and three bytes, so that each
// command is also cut between two pieces.
TEST_P(ModelTest, DrawsTheScreen) {
  const ModelCase& c = GetParam();
  // Size 0 feeds the case whole. In pieces of three, 16 08 03 05 is cut just before its column
  // byte.
  for (const std::size_t piece : {std::size_t{0}, std::size_t{1}, std::size_t{2}, std::size_t{3}}) {
    SCOPED_TRACE("pieces of " + std::to_string(piece));
    // A new terminal for each size, so that no cursor, colour or half-read command is carried over
    // from the previous round.
    screens::BbsTerminal terminal;
    // A command cut off by the end of the input must be on the screen as literals once this
    // returns: 16 08 05 gives three cells and the cursor at column 3.
    feed_in_pieces(terminal, c.bbs, piece);
    EXPECT_EQ(screen_text(terminal.screen()), c.rows);
    EXPECT_EQ(terminal.screen().cursor, c.cursor);
    EXPECT_EQ(terminal.wrap_pending(), c.wrap_pending);
    // Even the case with 250 rows stays within the row limit, so the rows compared above are the
    // complete drawing.
    EXPECT_FALSE(terminal.screen().overflowed());
  }
}

INSTANTIATE_TEST_SUITE_P(Commands, ModelTest, ::testing::ValuesIn(model_cases), label_name);

// The expected cell lists the byte, foreground, background and blink. Attribute 1E gives
// foreground 14 from its low four bits and background 1 from bits 4 to 6; 9E differs only in bit 7
// and gives the same cell.
struct ColourCase {
  std::string label;
  Bytes bbs;
  screens::Position at;
  screens::Cell expected;
};

// The cell is chosen where a partial effect would show: column 79 after a clear proves that the
// whole row was coloured, and column 4 after a repeat of 5 is the last cell drawn.
const ColourCase colour_cases[] = {
    {"white on black at the start", t("A"), {0, 0}, {'A', 7, 0, false}},
    {"foreground, intensity and background",
     h("16 01 10 1E") + t("A"),
     {0, 0},
     {'A', 14, 1, false}},
    {"bit 7 shows nothing", h("16 01 10 9E") + t("A"), {0, 0}, {'A', 14, 1, false}},
    {"background bits 4-6", h("16 01 10 F0") + t("A"), {0, 0}, {'A', 0, 7, false}},
    {"blink", h("16 02") + t("A"), {0, 0}, {'A', 7, 0, true}},
    {"blink keeps the colours", h("16 01 10 1C 16 02") + t("A"), {0, 0}, {'A', 12, 1, true}},
    {"blink lasts until the next set attribute",
     h("16 02") + t("A") + h("16 01 10 07") + t("B"),
     {0, 1},
     {'B', 7, 0, false}},
    {"blink lasts over cursor commands and lines",
     h("16 02 16 06 16 08 02 01") + t("\r\nA"),
     {2, 0},
     {'A', 7, 0, true}},
    {"colours last over lines", h("16 01 10 2A") + t("A\r\nB"), {1, 0}, {'B', 10, 2, false}},
    {"a repeat in the current colours", h("16 01 10 4F 19 B0 05"), {0, 4}, {0xB0, 15, 4, false}},
    {"clear in the current colours", t("AB") + h("16 01 10 17 0C"), {0, 79}, {' ', 7, 1, false}},
    {"clear blanks every row so far",
     t("A\r\nB") + h("16 01 10 17 0C"),
     {1, 0},
     {' ', 7, 1, false}},
    {"a row added after a clear is blank on black",
     h("16 01 10 17 0C 16 08 03 01"),
     {2, 0},
     {' ', 7, 0, false}},
    {"a literal keeps its colours when the attribute changes",
     t("A") + h("16 01 10 1F"),
     {0, 0},
     {'A', 7, 0, false}},
};

class ColourTest : public ::testing::TestWithParam<ColourCase> {};

TEST_P(ColourTest, DrawsInTheCurrentColours) {
  const ColourCase& c = GetParam();
  const screens::Screen screen = screens::draw_bbs(c.bbs);
  // ASSERT ends the test here when the row was never made, so that the next line does not ask for
  // a cell outside the screen.
  ASSERT_LT(c.at.row, screen.rows());
  EXPECT_EQ(screen.at(c.at.row, c.at.column), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Attributes, ColourTest, ::testing::ValuesIn(colour_cases), label_name);

// Down and LF stop at the last row a screen may have; the screen says so,
// and nothing after that is drawn.
TEST(ModelLimits, GoingBelowTheLastRowEndsTheDrawing) {
  for (const Bytes& down : {h("16 04"), t("\n")}) {
    Bytes bbs;
    // Counting starts at 1 because a new screen already has one row: max_rows - 1 moves put the
    // cursor on the last row.
    for (std::size_t i = 1; i < screens::Screen::max_rows; ++i)
      bbs.insert(bbs.end(), down.begin(), down.end());
    // X still fits on the last row, and the next move down goes past it. A Y drawn after that
    // would leave the last row as "XY" instead of "X".
    bbs = bbs + t("X") + down + t("Y");
    const screens::Screen screen = screens::draw_bbs(bbs);
    EXPECT_EQ(screen.rows(), screens::Screen::max_rows);
    EXPECT_TRUE(screen.overflowed());
    EXPECT_EQ(screen_text(screen).back(), "X");
  }
}

// The same limit reached without a move: 80 literals fill the last row and leave the wrap waiting,
// and the first B of the repeat then needs a row that cannot be added.
TEST(ModelLimits, AWrapBelowTheLastRowEndsTheDrawing) {
  Bytes bbs;
  for (std::size_t i = 1; i < screens::Screen::max_rows; ++i) {
    bbs.push_back(0x16);
    bbs.push_back(0x04);
  }
  // Standing on the last row is not yet an overflow. Checking it first ties the flag tested below
  // to the wrap.
  ASSERT_FALSE(screens::draw_bbs(bbs).overflowed());
  const screens::Screen screen = screens::draw_bbs(bbs + row_of_a + h("19 42 05"));
  EXPECT_EQ(screen.rows(), screens::Screen::max_rows);
  EXPECT_TRUE(screen.overflowed());
  // The full row of A shows that no B was drawn over it.
  EXPECT_EQ(screen_text(screen).back(), a80);
}

}  // namespace
}  // namespace ravlin::testing
