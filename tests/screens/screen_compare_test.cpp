// Comparing two screens: what counts as looking the same, rows that only
// one screen has, which difference comes first, and how it is written.
#include "screens/screen_compare.hpp"

#include <gtest/gtest.h>

#include <string>

#include "hex.hpp"

namespace ravlin::testing {
namespace {

// Checks the comparison from single cells up to whole screens: which cells look the same, which
// differing cell is reported first, and how it is put into words. Screens are filled by hand or
// drawn from BBS bytes, then compare_screens gives a count, the first position with both its
// cells, and whether a screen was cut short. The describing functions turn that result, or one
// cell, into the text of a report.
struct LookCase {
  std::string what;
  screens::Cell a;
  screens::Cell b;
  bool same;
};

// Cells are written as character, foreground, background, blink. A blank has no strokes, so its
// foreground and blinking do not count, but its background does. The last row shows that this
// leniency is for blank characters only: 'A' and 'B' in blue on blue are both invisible, yet still
// differ.
const LookCase look_cases[] = {
    {"the same glyph and colours", {'A', 7, 0, false}, {'A', 7, 0, false}, true},
    {"another glyph", {'A', 7, 0, false}, {'B', 7, 0, false}, false},
    {"another foreground", {'A', 7, 0, false}, {'A', 15, 0, false}, false},
    {"another background", {'A', 7, 0, false}, {'A', 7, 1, false}, false},
    {"blinking or not", {'A', 7, 0, false}, {'A', 7, 0, true}, false},
    {"blanks in other foregrounds", {' ', 7, 1, false}, {' ', 4, 1, false}, true},
    {"blanks blinking or not", {' ', 7, 1, true}, {' ', 7, 1, false}, true},
    {"0x00, 0x20 and 0xFF are all blanks", {0x00, 7, 0, false}, {0xFF, 3, 0, false}, true},
    {"blanks on other backgrounds", {' ', 7, 1, false}, {' ', 7, 2, false}, false},
    {"a blank and a glyph", {' ', 7, 0, false}, {'_', 7, 0, false}, false},
    {"a glyph in its own background colour still differs",
     {'A', 1, 1, false},
     {'B', 1, 1, false},
     false},
};

TEST(LookTheSame, Cells) {
  for (const LookCase& c : look_cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(screens::look_the_same(c.a, c.b), c.same);
    // The same pair swapped, since the answer must not depend on which screen is the original.
    EXPECT_EQ(screens::look_the_same(c.b, c.a), c.same);
  }
}

// Rows take precedence over columns: 'y' against 'z' at row 1, column 70 comes before the 'x' at
// row 2, column 5, although it lies further right.
TEST(CompareScreens, TheFirstDifferenceRowByRow) {
  screens::Screen original;
  screens::Screen converted;
  original.reach(3);
  converted.reach(3);
  original.at(2, 5).character = 'x';
  original.at(1, 70).character = 'y';
  converted.at(1, 70).character = 'z';
  original.at(0, 10).background = converter::colour::red;  // a blank on red
  // Equal on both screens, so this cell, the earliest one touched, must neither be counted nor
  // become the first difference.
  converted.at(0, 10).background = converter::colour::red;
  const screens::ScreenDifference difference = screens::compare_screens(original, converted);
  EXPECT_EQ(difference.cells, 2U);
  EXPECT_EQ(difference.first, (screens::Position{1, 70}));
  EXPECT_EQ(difference.original.character, 'y');
  EXPECT_EQ(difference.converted.character, 'z');
  // Positions count from 0 and the text from 1, so {1, 70} is written as row 2, column 71.
  EXPECT_EQ(screens::describe_first_difference(difference),
            "row 2, column 71: original 'y' white on black, converted 'z' white on black");
}

// Rows that one screen lacks are compared as blanks on black. Of the four cells touched below the
// short screen, only the letter and the blue background look different from that, hence 2.
TEST(CompareScreens, RowsOnlyOneScreenHasCountWhereTheyShowSomething) {
  screens::Screen short_screen;
  screens::Screen tall_screen;
  tall_screen.reach(9);
  tall_screen.at(5, 0).character = 'a';                       // shows
  tall_screen.at(6, 3).background = converter::colour::blue;  // shows
  tall_screen.at(7, 4).foreground = converter::colour::red;   // a blank on black: nothing
  tall_screen.at(8, 5).blink = true;                          // nothing either
  for (const bool tall_first : {false, true}) {
    const screens::ScreenDifference difference =
        tall_first ? screens::compare_screens(tall_screen, short_screen)
                   : screens::compare_screens(short_screen, tall_screen);
    EXPECT_EQ(difference.cells, 2U);
    EXPECT_EQ(difference.first, (screens::Position{5, 0}));
  }
  // The text depends on the order of the arguments, so it is checked for one order only: the short
  // screen is the original and supplies the blank.
  EXPECT_EQ(screens::describe_first_difference(screens::compare_screens(short_screen, tall_screen)),
            "row 6, column 1: original blank on black, converted 'a' white on black");
}

TEST(CompareScreens, SameScreens) {
  // The repeat 19 B0 50 draws 0x50, that is 80, shaded cells, a full row.
  const screens::Screen screen = screens::draw_bbs(from_hex("16 01 10 1F 41 42 0D 0A 19 B0 50 43"));
  const screens::ScreenDifference difference = screens::compare_screens(screen, screen);
  EXPECT_TRUE(difference.same());
  EXPECT_EQ(screens::describe_first_difference(difference), "");
}

TEST(CompareScreens, AScreenCutShortIsSaid) {
  Bytes downs;
  // Starts at 1 because the cursor is already on the first row: 9999 steps down reach row 10000,
  // the last one allowed.
  for (std::size_t i = 1; i < screens::Screen::max_rows; ++i) {
    downs.push_back(0x16);
    downs.push_back(0x04);
  }
  const screens::Screen tall =
      screens::draw_bbs(downs + from_hex("78 16 04"));  // an x on the last row, then below
  EXPECT_TRUE(screens::compare_screens(screens::Screen{}, tall).too_tall);
  EXPECT_TRUE(screens::compare_screens(tall, screens::Screen{}).too_tall);
  // Being cut short is reported even when the cells kept are all equal, so a match of the kept
  // rows cannot pass for a match of the whole.
  EXPECT_TRUE(screens::compare_screens(tall, tall).too_tall);
  EXPECT_FALSE(screens::compare_screens(screens::Screen{}, screens::Screen{}).too_tall);
  // With no differing cell the note stands alone; otherwise it follows the first difference after
  // a semicolon.
  EXPECT_EQ(screens::describe_first_difference(screens::compare_screens(tall, tall)),
            "taller than 10000 rows, the rest not compared");
  EXPECT_EQ(screens::describe_first_difference(screens::compare_screens(screens::Screen{}, tall)),
            "row 10000, column 1: original blank on black, converted 'x' white on black; taller "
            "than 10000 rows, the rest not compared");
}

struct DescribeCase {
  screens::Cell cell;
  std::string text;
};

// Colours are numbered in the BBS order, so 1 is blue and 4 is red, and adding 8 gives the bright
// one; 7 + 8 = 15 is bright white, while 0 + 8 is called dark grey. A blank is described by its
// background alone, even when it blinks.
const DescribeCase describe_cases[] = {
    {{'A', 7, 0, false}, "'A' white on black"},
    {{'A', 15, 1, true}, "'A' bright white on blue, blinking"},
    {{'A', 8, 6, false}, "'A' dark grey on yellow"},
    {{0xB0, 12, 4, false}, "'░' bright red on red"},
    {{0x01, 3, 5, false}, "'☺' cyan on magenta"},
    {{' ', 7, 2, true}, "blank on green"},
    {{0xFF, 7, 0, false}, "blank on black"},
    {{'~', 9, 13, false}, "'~' bright blue on bright magenta"},
    {{'A', 10, 11, false}, "'A' bright green on bright cyan"},
    {{'A', 14, 0, false}, "'A' bright yellow on black"},
};

TEST(DescribeCell, InWords) {
  for (const DescribeCase& c : describe_cases) EXPECT_EQ(screens::describe_cell(c.cell), c.text);
}

}  // namespace
}  // namespace ravlin::testing
