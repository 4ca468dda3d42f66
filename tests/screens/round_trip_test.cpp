// What the converter keeps: for input that it translates faithfully, the
// screen an ANSI terminal shows for the input is the screen a BBS terminal
// shows for the BBS file, in both editions.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "case_label.hpp"
#include "conversion.hpp"
#include "editions/profiles.hpp"
#include "faithful_screens.hpp"
#include "screen_fixtures.hpp"
#include "screens/ansi_terminal.hpp"
#include "screens/screen_compare.hpp"

namespace ravlin::testing {
namespace {

struct FixtureCase {
  const char* label;
  std::string screen;
  const converter::EditionProfile* edition;
  std::size_t cells;       // that differ
  std::string difference;  // the first, as a report writes it
};

// ROAD and WIDE (in 1.2) use only what converts faithfully. MENU and CARRY end a
// colour with ESC [ m, which the converter does not take as a reset:
// edition 1.2 writes the colour before it again, edition 1.1 black on black.
const FixtureCase fixture_cases[] = {
    {"ROAD_1_2", "ROAD.GBS", &editions::edition_1_2, 0, ""},
    {"ROAD_1_1", "ROAD.GBS", &editions::edition_1_1, 0, ""},
    {"WIDE_1_2", "WIDE.GBS", &editions::edition_1_2, 0, ""},
    // The ESC of ESC [ 1 m is the last byte of a read of edition 1.1, and
    // is dropped: "[1mX" is drawn as text.
    {"WIDE_1_1", "WIDE.GBS", &editions::edition_1_1, 4,
     "row 8, column 15: original 'X' bright white on black, converted '[' white on black"},
    {"MENU_1_2", "MENU.GBS", &editions::edition_1_2, 58,
     "row 10, column 11: original '-' white on black, converted '-' red on black"},
    {"MENU_1_1", "MENU.GBS", &editions::edition_1_1, 58,
     "row 10, column 11: original '-' white on black, converted '-' black on black"},
    // Also ESC [ s: the rest of its line is dropped.
    {"CARRY_1_2", "CARRY.GBS", &editions::edition_1_2, 24,
     "row 4, column 1: original 'S' white on black, converted 'S' bright red on blue"},
};

class FixtureTest : public ::testing::TestWithParam<FixtureCase> {};

TEST_P(FixtureTest, ComparesAsExpected) {
  const FixtureCase& c = GetParam();
  expect_verified(*c.edition, read_screen_fixture(c.screen), c.cells, c.difference);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, FixtureTest, ::testing::ValuesIn(fixture_cases), label_name);

// A screen that does not convert is not compared: BROKEN stops with a
// parse error in both editions, CARRY in edition 1.1 (ESC [ s).
TEST(Fixtures, ScreensThatDoNotConvert) {
  EXPECT_NE(convert_in_memory(editions::edition_1_2, read_screen_fixture("BROKEN.GBS")).console,
            "");
  EXPECT_NE(convert_in_memory(editions::edition_1_1, read_screen_fixture("BROKEN.GBS")).console,
            "");
  EXPECT_NE(convert_in_memory(editions::edition_1_1, read_screen_fixture("CARRY.GBS")).console, "");
}

TEST(GeneratedScreens, LookTheSameAfterConversion) {
  FaithfulScreens screens(1913);
  for (int i = 0; i < 300; ++i) {
    const Bytes gbs = screens.next();
    for (const converter::EditionProfile* edition :
         {&editions::edition_1_2, &editions::edition_1_1}) {
      SCOPED_TRACE("screen " + std::to_string(i) + ", " + std::string(edition->banner));
      const Conversion converted = convert_in_memory(*edition, gbs);
      ASSERT_EQ(converted.console, "");
      const screens::ScreenDifference difference =
          screens::verify_conversion(gbs, converted.output);
      EXPECT_EQ(difference.cells, 0U) << screens::describe_first_difference(difference);
    }
  }
}

// The generated screens are worth comparing: they reach past 25 rows, and
// they hold colours and blinking.
TEST(GeneratedScreens, UseWhatTheyShould) {
  FaithfulScreens screens(1913);
  bool tall = false;
  bool coloured = false;
  bool blinking = false;
  for (int i = 0; i < 300; ++i) {
    const Bytes gbs = screens.next();
    const screens::Screen screen = screens::draw_ansi(gbs);
    tall = tall || screen.rows() > 25;
    for (std::size_t row = 0; row < screen.rows(); ++row) {
      for (const screens::Cell& cell : screen.row(row)) {
        coloured = coloured || (cell.foreground != converter::colour::white &&
                                !screens::is_blank_glyph(cell.character));
        blinking = blinking || cell.blink;
      }
    }
  }
  EXPECT_TRUE(tall);
  EXPECT_TRUE(coloured);
  EXPECT_TRUE(blinking);
}

}  // namespace
}  // namespace ravlin::testing
