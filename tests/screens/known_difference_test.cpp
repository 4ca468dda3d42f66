// What the converter does not keep: for each way its BBS file shows other
// than the input, a small screen where the comparison finds it, at the
// cell where it is.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "conversion.hpp"
#include "editions/profiles.hpp"
#include "screen_cases.hpp"
#include "screens/screen_compare.hpp"

namespace ravlin::testing {
namespace {

// Runs short ANSI snippets through edition 1.1 or 1.2 and pins how many cells then look different
// and how the first of them is worded. Each table row becomes one parameterised test, which turns
// the text into bytes and hands them to expect_verified with both expectations. Rows with 0 cells
// and an empty text are the near misses, where a small change of input leaves nothing to find.
struct DifferenceCase {
  std::string label;
  // Must not be null, as the test dereferences it unchecked.
  const converter::EditionProfile* edition;
  // May hold 0x00, but then the string has to be built with an explicit length, or it would end at
  // that byte.
  std::string gbs;
  std::size_t cells;       // that differ
  std::string difference;  // the first, as a report writes it
};

// The counts cover all that shifts, not just the lost bytes. With ESC[s the input shows ABCD over
// EF, but the converted screen shows ABEF on one row: C and D against E and F, then E and F
// against blanks, 4 cells. With 0x00 the original has a blank at column 3 before C and D, so three
// cells differ in the first row and two in the second, 5 in all.
const DifferenceCase difference_cases[] = {
    {"bold on black turns bright white in 1.2", &editions::edition_1_2, "Hello \x1B[30;1mX", 1,
     "row 1, column 7: original 'X' dark grey on black, converted 'X' bright white on black"},
    {"bold on black turns bright white in 1.1", &editions::edition_1_1, "Hello \x1B[30;1mX", 1,
     "row 1, column 7: original 'X' dark grey on black, converted 'X' bright white on black"},
    {"bold before black stays dark grey", &editions::edition_1_2, "Hello \x1B[1;30mX", 0, ""},
    {"0x00 drops the rest of its read in 1.2", &editions::edition_1_2,
     std::string("AB\0CD\r\nEF\r\n", 10), 5,
     "row 1, column 3: original blank on black, converted 'E' white on black"},
    {"0x00 drops the rest of its read in 1.1", &editions::edition_1_1,
     std::string("AB\0CD\r\nEF\r\n", 10), 5,
     "row 1, column 3: original blank on black, converted 'E' white on black"},
    {"ESC[s drops the rest of its read in 1.2", &editions::edition_1_2, "AB\x1B[sCD\r\nEF\r\n", 4,
     "row 1, column 3: original 'C' white on black, converted 'E' white on black"},
    {"underline turns blue in 1.2", &editions::edition_1_2, "ab\x1B[4mcd", 2,
     "row 1, column 3: original 'c' white on black, converted 'c' blue on black"},
    {"underline turns blue in 1.1", &editions::edition_1_1, "ab\x1B[4mcd", 2,
     "row 1, column 3: original 'c' white on black, converted 'c' blue on black"},
    {"1.1 starts each SGR from black on black", &editions::edition_1_1, "\x1B[31mA\x1B[44mB", 1,
     "row 1, column 2: original 'B' red on blue, converted 'B' black on blue"},
    {"1.2 carries the colour from one SGR to the next", &editions::edition_1_2,
     "\x1B[31mA\x1B[44mB", 0, ""},
    {"1.1's black foreground does not show on blanks", &editions::edition_1_1,
     "\x1B[31mA\x1B[44m   ", 0, ""},
    {"ESC[m is no reset in 1.2", &editions::edition_1_2, "\x1B[32mA\x1B[mB", 1,
     "row 1, column 2: original 'B' white on black, converted 'B' green on black"},
    {"blink ends at the next colour in the BBS file", &editions::edition_1_2, "\x1B[5mA\x1B[31mB",
     1, "row 1, column 2: original 'B' red on black, blinking, converted 'B' red on black"},
};

class DifferenceTest : public ::testing::TestWithParam<DifferenceCase> {};

TEST_P(DifferenceTest, IsFoundAtItsCell) {
  const DifferenceCase& c = GetParam();
  expect_verified(*c.edition, from_text(c.gbs), c.cells, c.difference);
}

// gtest needs the names that label_name makes to be unique within this suite.
INSTANTIATE_TEST_SUITE_P(Conversions, DifferenceTest, ::testing::ValuesIn(difference_cases),
                         label_name);

}  // namespace
}  // namespace ravlin::testing
