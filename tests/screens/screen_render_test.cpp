// A screen as terminal text: the exact bytes for small screens, in UTF-8
// and raw.
#include "screens/screen_render.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "hex.hpp"
#include "screen_cases.hpp"

namespace ravlin::testing {
namespace {

// Pins the exact bytes written for a screen, both as UTF-8 and as raw code page 437. Each case
// gives BBS bytes in hex, which are drawn to a screen once and then rendered in both forms. A last
// test fills cells directly to go through all sixteen backgrounds. The expected strings also fix
// which escapes are left out, so a change that looks the same on a terminal can still fail here.
struct RenderCase {
  std::string label;
  std::string bbs;  // hex
  std::string utf8;
  // Differs from utf8 only for bytes outside plain ASCII: high bytes stay as they are, and control
  // bytes become dots, except 0x00, which is a space in both.
  std::string raw;
};

// The byte after 16 01 10 holds the background in its high digit and the foreground in its low
// one. 1F gives 97;44 in full, as the first cell of a row; 1C then changes only the foreground, so
// just 91 is written, and 4C only the background, 41. Literals are split before a C that follows a
// hex escape, because C is a hex digit itself and would be read as part of the escape.
const RenderCase render_cases[] = {
    {"nothing drawn writes nothing", "", "", ""},
    {"blanks on black write nothing", "20 20 0D 0A 20", "", ""},
    {"text in white on black", "48 69", "\x1B[37;40mHi\x1B[0m\n", "\x1B[37;40mHi\x1B[0m\n"},
    {"blanks on black at the end of a row are left out", "41 20 20 20", "\x1B[37;40mA\x1B[0m\n",
     "\x1B[37;40mA\x1B[0m\n"},
    {"blanks inside a row are kept", "41 20 20 42", "\x1B[37;40mA  B\x1B[0m\n",
     "\x1B[37;40mA  B\x1B[0m\n"},
    {"blanks on blue at the end are kept", "16 01 10 10 41 20 20", "\x1B[30;44mA  \x1B[0m\n",
     "\x1B[30;44mA  \x1B[0m\n"},
    {"only what changes is set", "16 01 10 1F 41 16 01 10 1C 42 16 01 10 4C 43",
     "\x1B[97;44mA\x1B[91mB\x1B[41mC\x1B[0m\n", "\x1B[97;44mA\x1B[91mB\x1B[41mC\x1B[0m\n"},
    {"the same colours set again change nothing", "16 01 10 07 41 16 01 10 87 42",
     "\x1B[37;40mAB\x1B[0m\n", "\x1B[37;40mAB\x1B[0m\n"},
    {"blink on and off", "16 02 41 16 01 10 07 42", "\x1B[37;40;5mA\x1B[25mB\x1B[0m\n",
     "\x1B[37;40;5mA\x1B[25mB\x1B[0m\n"},
    {"the eight colours",
     "16 01 10 00 41 16 01 10 01 41 16 01 10 02 41 16 01 10 03 41"
     " 16 01 10 04 41 16 01 10 05 41 16 01 10 06 41 16 01 10 07 41",
     "\x1B[30;40mA\x1B[34mA\x1B[32mA\x1B[36mA\x1B[31mA\x1B[35mA\x1B[33mA\x1B[37mA\x1B[0m\n",
     "\x1B[30;40mA\x1B[34mA\x1B[32mA\x1B[36mA\x1B[31mA\x1B[35mA\x1B[33mA\x1B[37mA\x1B[0m\n"},
    {"bright foregrounds", "16 01 10 08 41 16 01 10 0E 41", "\x1B[90;40mA\x1B[93mA\x1B[0m\n",
     "\x1B[90;40mA\x1B[93mA\x1B[0m\n"},
    {"each row starts afresh and ends reset", "16 01 10 1F 41 0D 0A 42",
     "\x1B[97;44mA\x1B[0m\n\x1B[97;44mB\x1B[0m\n", "\x1B[97;44mA\x1B[0m\n\x1B[97;44mB\x1B[0m\n"},
    {"an empty row between two", "41 0D 0A 0D 0A 42",
     "\x1B[37;40mA\x1B[0m\n\n\x1B[37;40mB\x1B[0m\n",
     "\x1B[37;40mA\x1B[0m\n\n\x1B[37;40mB\x1B[0m\n"},
    {"empty rows at the end are left out", "41 0D 0A 0D 0A 16 08 0A 01", "\x1B[37;40mA\x1B[0m\n",
     "\x1B[37;40mA\x1B[0m\n"},
    {"code page 437 glyphs", "B0 B1 B2 DB 80 E1", "\x1B[37;40m░▒▓█Çß\x1B[0m\n",
     "\x1B[37;40m\xB0\xB1\xB2\xDB\x80\xE1\x1B[0m\n"},
    {"control bytes are glyphs, or dots when raw", "01 16 09 1B 7F 41",
     "\x1B[37;40m☺▬○←⌂A\x1B[0m\n", "\x1B[37;40m.....A\x1B[0m\n"},
    {"0x00 and 0xFF show as blanks", "41 19 00 05 42 FF 43",
     "\x1B[37;40mA     B\xC2\xA0"
     "C\x1B[0m\n",
     "\x1B[37;40mA     B\xFF"
     "C\x1B[0m\n"},
    {"0xFF at the end of a row is a blank left out", "41 FF", "\x1B[37;40mA\x1B[0m\n",
     "\x1B[37;40mA\x1B[0m\n"},
    {"a full row", "19 41 50", "\x1B[37;40m" + times(80, 'A') + "\x1B[0m\n",
     "\x1B[37;40m" + times(80, 'A') + "\x1B[0m\n"},
};

class RenderTest : public ::testing::TestWithParam<RenderCase> {};

TEST_P(RenderTest, WritesTheScreen) {
  const RenderCase& c = GetParam();
  // Both forms come from this one screen, so a mismatch in just one of them points to the glyphs
  // and not to the drawing.
  const screens::Screen screen = screens::draw_bbs(from_hex(c.bbs));
  EXPECT_EQ(screens::render_screen(screen, screens::Glyphs::utf8), c.utf8);
  EXPECT_EQ(screens::render_screen(screen, screens::Glyphs::raw), c.raw);
}

INSTANTIATE_TEST_SUITE_P(Screens, RenderTest, ::testing::ValuesIn(render_cases), label_name);

// Background colours, bright ones included, on a screen filled by hand as
// the ANSI side may fill it (reverse video makes a bright background).
TEST(Render, BackgroundColours) {
  screens::Screen screen;
  for (std::uint8_t background = 0; background < 16; ++background) {
    // The colour number serves as the column too, giving sixteen neighbouring cells that differ
    // only in background.
    screen.at(0, background) = {'x', converter::colour::white, background, false};
  }
  // The foreground is set once, with the first cell, and each later cell writes only its
  // background. The codes follow the terminal's colour order: 1, blue, is 44 and 4, red, is 41;
  // from 8 on they start at 100, so 9 is 104. The 64 blanks on black after the last x are left
  // out.
  EXPECT_EQ(screens::render_screen(screen),
            "\x1B[37;40mx\x1B[44mx\x1B[42mx\x1B[46mx\x1B[41mx\x1B[45mx\x1B[43mx\x1B[47mx"
            "\x1B[100mx\x1B[104mx\x1B[102mx\x1B[106mx\x1B[101mx\x1B[105mx\x1B[103mx\x1B[107mx"
            "\x1B[0m\n");
}

}  // namespace
}  // namespace ravlin::testing
