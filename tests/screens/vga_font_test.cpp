// The VGA font table made at build time: known glyphs, row by row.
#include "screens/vga_font.hpp"

#include <gtest/gtest.h>

#include <bitset>
#include <string>

namespace ravlin::testing {
namespace {

// One byte of the character set and the rows its glyph must have, top row first. In each row the
// highest bit is the leftmost pixel: 0x10, the tip of LetterA, prints as "...#....".
struct GlyphCase {
  const char* label;
  std::uint8_t byte;
  screens::GlyphRows rows;
};

const GlyphCase glyph_cases[] = {
    {"FullBlock",
     0xDB,
     {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,  //
      0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
    {"LightShade",
     0xB0,
     {0x11, 0x44, 0x11, 0x44, 0x11, 0x44, 0x11, 0x44,  //
      0x11, 0x44, 0x11, 0x44, 0x11, 0x44, 0x11, 0x44}},
    {"LetterA",
     0x41,
     {0x00, 0x00, 0x10, 0x38, 0x6C, 0xC6, 0xC6, 0xFE,  //
      0xC6, 0xC6, 0xC6, 0xC6, 0x00, 0x00, 0x00, 0x00}},
    {"Blank", 0x20, {}},
    {"SmilingFace",
     0x01,
     {0x00, 0x00, 0x7E, 0x81, 0xA5, 0x81, 0x81, 0xBD,  //
      0x99, 0x81, 0x81, 0x7E, 0x00, 0x00, 0x00, 0x00}},
};

class VgaGlyph : public ::testing::TestWithParam<GlyphCase> {};

// The rows are compared as pictures of dots and hashes, not as numbers, so a failure shows which
// pixels differ.
TEST_P(VgaGlyph, HasItsSixteenRowsOfBits) {
  const screens::GlyphRows& rows = screens::vga_glyph(GetParam().byte);
  for (std::size_t row = 0; row < screens::glyph_height; ++row) {
    EXPECT_EQ(std::bitset<8>(rows[row]).to_string('.', '#'),
              std::bitset<8>(GetParam().rows[row]).to_string('.', '#'))
        << "row " << row;
  }
}

// The label is used unchanged as the test's name, so it must be unique and hold nothing but
// letters, digits and underscores, as gtest demands.
INSTANTIATE_TEST_SUITE_P(, VgaGlyph, ::testing::ValuesIn(glyph_cases),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace ravlin::testing
