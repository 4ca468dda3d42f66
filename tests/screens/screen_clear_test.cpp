// Clears: blanking rows reaches every row it should, in its colours, and
// costs the same however tall the screen is, on the screen itself and
// through both terminals.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "case_label.hpp"
#include "hex.hpp"
#include "screen_cases.hpp"
#include "screens/ansi_terminal.hpp"
#include "screens/bbs_terminal.hpp"

namespace ravlin::testing {
namespace {

using screens::Cell;
using screens::Screen;

const Cell red{' ', 7, converter::colour::red, false};
const Cell blue{' ', 7, converter::colour::blue, false};
const Cell green{' ', 7, converter::colour::green, false};
const Cell black{};

// Every cell of rows [first, end) is cell.
void expect_rows(const Screen& screen, std::size_t first, std::size_t end, const Cell& cell) {
  for (std::size_t row = first; row < end; ++row) {
    for (std::size_t column = 0; column < Screen::width; ++column) {
      ASSERT_EQ(screen.at(row, column), cell) << "row " << row << ", column " << column;
    }
  }
}

TEST(BlankRows, BlanksTheRowsGivenAndNoOthers) {
  Screen screen;
  screen.reach(9);
  for (std::size_t row = 0; row < 10; ++row) screen.at(row, 5).character = 'x';
  screen.fill_rows(2, 6, red);
  EXPECT_EQ(screen.at(1, 5).character, 'x');
  expect_rows(screen, 2, 6, red);
  EXPECT_EQ(screen.at(6, 5).character, 'x');
  EXPECT_EQ(screen.row(3)[79], red);
}

TEST(BlankRows, TheNewestBlankWins) {
  Screen screen;
  screen.reach(9);
  screen.fill_rows(0, 10, blue);
  screen.fill_rows(5, 10, green);
  screen.at(7, 0).character = 'y';  // drawn after both
  screen.fill_rows(0, 3, red);
  expect_rows(screen, 0, 3, red);
  expect_rows(screen, 3, 5, blue);
  EXPECT_EQ(screen.at(7, 0), (Cell{'y', 7, converter::colour::green, false}));
  EXPECT_EQ(screen.at(7, 1), green);
  expect_rows(screen, 8, 10, green);
}

TEST(BlankRows, RowsBeyondTheScreenAreLeftOutAndAddedBlankOnBlack) {
  Screen screen;
  screen.reach(2);
  screen.fill_rows(1, Screen::max_rows, red);
  ASSERT_EQ(screen.rows(), 3U);
  screen.reach(500);  // well past the room first made for blanks
  expect_rows(screen, 0, 1, black);
  expect_rows(screen, 1, 3, red);
  expect_rows(screen, 3, 501, black);
  screen.fill_rows(400, 1000, blue);
  expect_rows(screen, 1, 3, red);
  expect_rows(screen, 400, 501, blue);
}

// Rows moved: up, down, over rows with fills pending, and from below the
// screen, which brings blank rows in.
TEST(MoveRows, CopiesRowsAsFarAsTheScreenHasThem) {
  Screen screen;
  screen.reach(5);
  for (std::size_t row = 0; row < 6; ++row) {
    screen.at(row, 0).character = static_cast<std::uint8_t>('0' + row);
  }
  screen.fill_rows(4, 6, red);  // rows 4 and 5 take it when read
  screen.move_rows(3, 8, 1);    // rows 3-5, and two the screen has not
  EXPECT_EQ(screen_text(screen), (std::vector<std::string>{"0", "3", "", "", "", ""}));
  expect_rows(screen, 2, 4, red);
  expect_rows(screen, 4, 6, black);
  screen.move_rows(0, 2, 4);  // down, and the last row drops off
  EXPECT_EQ(screen_text(screen), (std::vector<std::string>{"0", "3", "", "", "0", "3"}));
  screen.move_rows(1, 3, 6);  // wholly below the screen: nothing
  EXPECT_EQ(screen.rows(), 6U);
}

// Thousands of clears of a screen thousands of rows tall: each clear costs
// a row's cells at most, and every row takes the last clear's colours once.
struct ClearCase {
  std::string label;
  Bytes input;
  bool ansi = false;
};

constexpr std::size_t tall = 4000;
constexpr std::size_t clears = 3000;

Bytes repeated(const std::string& text, std::size_t count) {
  Bytes bytes;
  for (std::size_t i = 0; i < count; ++i) bytes.insert(bytes.end(), text.begin(), text.end());
  return bytes;
}

// Down to row tall + 1, then clears in blue, red at last.
Bytes tall_then(const std::string& clear, const std::string& blue_pen, const std::string& red_pen) {
  return repeated("\n", tall) + repeated(blue_pen + clear, clears) + from_text(red_pen + clear);
}

const ClearCase clear_cases[] = {
    {"BBS clears", tall_then("\x0C", "\x16\x01\x10\x17", "\x16\x01\x10\x47")},
    {"ESC[2J", tall_then("\x1B[2J", "\x1B[44m", "\x1B[41m"), true},
    {"ESC[J from the top", tall_then("\x1B[H\x1B[J", "\x1B[44m", "\x1B[41m"), true},
    {"ESC[1J from the bottom",
     tall_then("\x1B[" + std::to_string(tall + 1) + ";80H\x1B[1J\x1B[H", "\x1B[44m", "\x1B[41m"),
     true},
};

class ClearCost : public ::testing::TestWithParam<ClearCase> {};

TEST_P(ClearCost, EachClearCostsARowAtMost) {
  const ClearCase& c = GetParam();
  const Screen screen = c.ansi ? screens::draw_ansi(c.input) : screens::draw_bbs(c.input);
  ASSERT_EQ(screen.rows(), tall + 1);
  EXPECT_EQ(screen.cursor, (screens::Position{0, 0}));
  const std::size_t cells_filled = screen.cells_filled();  // before reading settles them
  expect_rows(screen, 0, tall + 1, red);
  const std::size_t row = Screen::width;
  EXPECT_LE(cells_filled, 2 * row * (tall + 1) + 2 * row * (clears + 1));
}

INSTANTIATE_TEST_SUITE_P(Clears, ClearCost, ::testing::ValuesIn(clear_cases), label_name);

}  // namespace
}  // namespace ravlin::testing
