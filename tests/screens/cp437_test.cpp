// Code page 437: the glyphs of a PC text screen.
#include "screens/cp437.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>

namespace ravlin::testing {
namespace {

// Checks the code page 437 lookup against a table of chosen bytes, then over the whole range for
// glyphs used twice. The UTF-8 form is decoded by a small decoder of the test's own and must give
// the same glyph as the direct lookup.
struct GlyphCase {
  std::uint8_t byte;
  char32_t glyph;
};

// One of each kind: the control bytes' pictures, ASCII, accented letters,
// the currency signs, box drawing, blocks, Greek and the last bytes.
constexpr GlyphCase glyph_cases[] = {
    {0x01, U'\u263A'}, {0x02, U'\u263B'}, {0x07, U'\u2022'}, {0x08, U'\u25D8'}, {0x09, U'\u25CB'},
    {0x0A, U'\u25D9'}, {0x0C, U'\u2640'}, {0x0D, U'\u266A'}, {0x10, U'\u25BA'}, {0x11, U'\u25C4'},
    {0x16, U'\u25AC'}, {0x19, U'\u2193'}, {0x1A, U'\u2192'}, {0x1B, U'\u2190'}, {0x1F, U'\u25BC'},
    {0x20, U' '},      {0x41, U'A'},      {0x7E, U'~'},      {0x7F, U'\u2302'}, {0x80, U'\u00C7'},
    {0x9B, U'\u00A2'}, {0x9E, U'\u20A7'}, {0x9F, U'\u0192'}, {0xA9, U'\u2310'}, {0xB0, U'\u2591'},
    {0xB3, U'\u2502'}, {0xBA, U'\u2551'}, {0xC4, U'\u2500'}, {0xC9, U'\u2554'}, {0xDB, U'\u2588'},
    {0xDC, U'\u2584'}, {0xDF, U'\u2580'}, {0xE0, U'\u03B1'}, {0xE1, U'\u00DF'}, {0xE6, U'\u00B5'},
    {0xF9, U'\u2219'}, {0xFA, U'\u00B7'}, {0xFE, U'\u25A0'}, {0xFF, U'\u00A0'},
};

TEST(Cp437, KnownGlyphs) {
  for (const GlyphCase& c : glyph_cases) {
    SCOPED_TRACE("byte " + std::to_string(c.byte));
    EXPECT_EQ(screens::cp437_glyph(c.byte), c.glyph);
  }
}

// Byte 0 shares its glyph with 0x20, so it is tested here and left out of the uniqueness test,
// which starts at 1.
TEST(Cp437, NullShowsAsABlank) {
  EXPECT_EQ(screens::cp437_glyph(0x00), U' ');
  EXPECT_EQ(screens::cp437_utf8(0x00), " ");
}

// Decodes one UTF-8 character; the whole text must be that character.
char32_t decode_utf8(std::string_view text) {
  // Plain char may be signed, and a byte from 0x80 up would then be negative and pass for ASCII
  // below.
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  if (text.size() == 1 && byte(0) < 0x80) return byte(0);
  // C3 87 gives 3 << 6 | 7 = 0xC7.
  if (text.size() == 2 && (byte(0) & 0xE0) == 0xC0 && (byte(1) & 0xC0) == 0x80) {
    return (byte(0) & 0x1F) << 6 | (byte(1) & 0x3F);
  }
  // E2 98 BA gives 0x2000 | 0x600 | 0x3A = 0x263A.
  if (text.size() == 3 && (byte(0) & 0xF0) == 0xE0 && (byte(1) & 0xC0) == 0x80 &&
      (byte(2) & 0xC0) == 0x80) {
    return (byte(0) & 0x0F) << 12 | (byte(1) & 0x3F) << 6 | (byte(2) & 0x3F);
  }
  // This lies above the last Unicode code point, so malformed or longer text cannot equal a real
  // glyph.
  return 0xFFFFFFFF;
}

TEST(Cp437, EveryByteHasItsOwnGlyph) {
  std::set<char32_t> seen;
  for (unsigned byte = 1; byte < 256; ++byte) {
    SCOPED_TRACE("byte " + std::to_string(byte));
    const char32_t glyph = screens::cp437_glyph(static_cast<std::uint8_t>(byte));
    // insert returns false in second when an earlier byte already had this glyph.
    EXPECT_TRUE(seen.insert(glyph).second) << "glyph used twice";
    EXPECT_EQ(decode_utf8(screens::cp437_utf8(static_cast<std::uint8_t>(byte))), glyph);
    // 0x7F is left out because it shows as U+2302, not as itself.
    if (byte >= 0x20 && byte < 0x7F) {
      EXPECT_EQ(glyph, byte) << "ASCII is itself";
    }
  }
}

}  // namespace
}  // namespace ravlin::testing
