// Screens as PNG pictures, decoded again with libpng: the picture's size
// for the rows a screen shows, the colour of known pixels in known cells,
// blink with and without iCE colours, and the outline of marked cells.
// Also the SAUCE flag that asks for iCE colours.
#include "screens/png_picture.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "converter/sauce_record.hpp"
#include "hex.hpp"
#include "png_decode.hpp"
#include "screens/bbs_terminal.hpp"
#include "screens/sauce_tail.hpp"

namespace ravlin::testing {
namespace {

constexpr Pixel yellow{0xFF, 0xFF, 0x55};
constexpr Pixel blue{0x00, 0x00, 0xAA};
constexpr Pixel bright_white{0xFF, 0xFF, 0xFF};
constexpr Pixel red{0xAA, 0x00, 0x00};
constexpr Pixel bright_red{0xFF, 0x55, 0x55};
constexpr Pixel green{0x00, 0xAA, 0x00};
constexpr Pixel brown{0xAA, 0x55, 0x00};
constexpr Pixel black{0x00, 0x00, 0x00};
constexpr Pixel mark{0xFF, 0x80, 0x00};

DecodedPng picture_of(const screens::Screen& screen, const screens::PictureSettings& settings) {
  DecodedPng decoded = decode_png(screens::encode_png(screens::ScreenPicture(screen, settings)));
  EXPECT_EQ(decoded.error, "");
  return decoded;
}

DecodedPng picture_of(const std::string& bbs, bool ice_colours = false) {
  return picture_of(screens::draw_bbs(from_hex(bbs)), {.ice_colours = ice_colours});
}

// 'A' yellow on blue in the first cell; 'B' bright white on red, blinking,
// below it; a green full block in the last column of that row; then two
// rows of blanks on black.
const std::string known_screen =
    "16 01 10 1E 41 0D 0A 16 01 10 4F 16 02 42 16 08 02 50 16 01 10 02 DB"
    " 0D 0A 20 0D 0A 20";

struct SizeCase {
  const char* label;
  const char* bbs;
  bool ice_colours;
  std::size_t rows;
};

const SizeCase size_cases[] = {
    {"NothingDrawnIsOneBlackRow", "", false, 1},
    {"OneRowOfText", "41", false, 1},
    {"TextOnTheThirdRow", "0D 0A 0D 0A 41", false, 3},
    {"BlanksOnBlackAtTheEndAreLeftOut", "41 0D 0A 0D 0A 20 20 0D 0A", false, 1},
    {"ABlankOnBlueShows", "41 0D 0A 16 01 10 10 20", false, 2},
    {"ABlinkingBlankOnBlackShowsNothing", "41 0D 0A 16 02 20", false, 1},
    {"WithIceColoursItIsDarkGrey", "41 0D 0A 16 02 20", true, 2},
    {"TwentyFiveRows", "16 08 19 01 41", false, 25},
};

class PictureSize : public ::testing::TestWithParam<SizeCase> {};

TEST_P(PictureSize, Is640WideAnd16ARowShown) {
  const DecodedPng picture = picture_of(GetParam().bbs, GetParam().ice_colours);
  EXPECT_EQ(picture.width, 640U);
  EXPECT_EQ(picture.height, 16 * GetParam().rows);
}

INSTANTIATE_TEST_SUITE_P(, PictureSize, ::testing::ValuesIn(size_cases),
                         [](const auto& info) { return std::string(info.param.label); });

struct PixelCase {
  const char* what;
  std::size_t x;
  std::size_t y;
  Pixel plain;  // blink as the glyph in its colours
  Pixel ice;    // blink as a bright background
};

// 'A' has 0xC6 in its sixth row (##...##.), 'B' 0xFC in its third.
const PixelCase pixel_cases[] = {
    {"A's glyph in its foreground", 0, 5, yellow, yellow},
    {"A's background between its strokes", 2, 5, blue, blue},
    {"A's blank top row", 3, 0, blue, blue},
    {"B's glyph, blinking", 0, 16 + 2, bright_white, bright_white},
    {"B's background, blinking", 7, 16 + 2, red, bright_red},
    {"the block in the last column", 79 * 8 + 3, 16 + 7, green, green},
    {"the cell before it, blank on black", 78 * 8 + 3, 16 + 7, black, black},
};

TEST(PicturePixels, AreTheColoursOfTheirCellsGlyphRows) {
  const DecodedPng plain = picture_of(known_screen, false);
  const DecodedPng ice = picture_of(known_screen, true);
  ASSERT_EQ(plain.height, 32U);
  ASSERT_EQ(ice.height, 32U);
  for (const PixelCase& c : pixel_cases) {
    EXPECT_EQ(plain.at(c.x, c.y), c.plain) << c.what;
    EXPECT_EQ(ice.at(c.x, c.y), c.ice) << c.what << ", iCE colours";
  }
}

TEST(PicturePixels, BrownIsTheVgaBrownNotDarkYellow) {
  const DecodedPng picture = picture_of("16 01 10 06 DB");
  EXPECT_EQ(picture.at(4, 4), brown);
}

// The outline is a picture of its own, transparent (black once decoded
// without its alpha) but for the edges of the marked cells.
TEST(OutlinePicture, OutlinesTheMarkedCellsAndNothingElse) {
  std::vector<bool> marked(screens::Screen::width + 2);
  marked[0] = true;                           // the first cell
  marked[screens::Screen::width + 1] = true;  // the second of the next row
  const DecodedPng outline = decode_png(screens::encode_outline_png(marked, 3));
  ASSERT_EQ(outline.error, "");
  EXPECT_EQ(outline.width, 640U);
  EXPECT_EQ(outline.height, 48U);
  EXPECT_EQ(outline.at(3, 0), mark);   // top edge
  EXPECT_EQ(outline.at(0, 5), mark);   // left edge
  EXPECT_EQ(outline.at(7, 9), mark);   // right edge
  EXPECT_EQ(outline.at(4, 15), mark);  // bottom edge
  EXPECT_EQ(outline.at(1, 5), black);  // inside
  EXPECT_EQ(outline.at(6, 14), black);
  EXPECT_EQ(outline.at(8, 0), black);  // the next cell is not marked
  EXPECT_EQ(outline.at(8, 16), mark);  // the marked cell of the next row
  EXPECT_EQ(outline.at(15, 20), mark);
  EXPECT_EQ(outline.at(7, 20), black);
  EXPECT_EQ(outline.at(8, 32), black);  // past the end of marked
}

TEST(PicturePixels, AreFourBitsAPixel) {
  const std::vector<std::uint8_t> png =
      screens::encode_png(screens::ScreenPicture(screens::draw_bbs(from_hex(known_screen)), {}));
  ASSERT_GT(png.size(), 25U);
  EXPECT_EQ(png[24], 4) << "the bit depth in IHDR";
}

TEST(PicturePixels, AGivenNumberOfRowsIsDrawnBelowTheScreensOwnAsBlack) {
  const DecodedPng picture =
      picture_of(screens::draw_bbs(from_hex("41")), {.ice_colours = false, .rows = 3});
  EXPECT_EQ(picture.height, 48U);
  EXPECT_EQ(picture.at(0, 40), black);
}

// A SAUCE record of 128 bytes whose flags byte (at 105) is flags.
Bytes with_sauce(Bytes screen, std::uint8_t flags) {
  Bytes record(converter::sauce::record_size, ' ');
  std::copy(converter::sauce::record_id.begin(), converter::sauce::record_id.end(), record.begin());
  record[104] = 0;  // no comment lines
  record[105] = flags;
  screen.push_back(0x1A);
  screen.insert(screen.end(), record.begin(), record.end());
  return screen;
}

TEST(SauceTail, ReadsTheIceColoursFlagWhateverThePiecesTheFileComesIn) {
  struct Case {
    const char* what;
    Bytes file;
    bool ice_colours;
  };
  const Case cases[] = {
      {"flag set", with_sauce(Bytes(300, 'x'), 0x01), true},
      {"other flags only", with_sauce(Bytes(300, 'x'), 0x1E), false},
      {"flag set with others", with_sauce(Bytes(3, 'x'), 0x13), true},
      {"no record", Bytes(300, 'x'), false},
      {"shorter than a record", Bytes(20, 'x'), false},
      {"a record not at the very end",
       [] {
         Bytes file = with_sauce(Bytes(10, 'x'), 0x01);
         file.push_back('x');
         return file;
       }(),
       false},
  };
  for (const Case& c : cases) {
    for (const std::size_t piece :
         {std::size_t{1}, std::size_t{7}, std::size_t{128}, c.file.size()}) {
      screens::SauceTail tail;
      for (std::size_t at = 0; at < c.file.size(); at += piece) {
        tail.take(
            std::span<const std::uint8_t>(c.file).subspan(at, std::min(piece, c.file.size() - at)));
      }
      EXPECT_EQ(tail.ice_colours(), c.ice_colours) << c.what << ", pieces of " << piece;
    }
  }
}

}  // namespace
}  // namespace ravlin::testing
