// The glyphs that show nothing but their background: 0x00, blank and 0xFF.
// One definition for the converter, which skips what already shows, and
// for the screens, which compare what shows.
#pragma once

#include <array>
#include <cstdint>

namespace ravlin::converter {

inline constexpr std::array<bool, 256> blank_glyphs = [] {
  std::array<bool, 256> blanks{};
  blanks[0x00] = true;
  blanks[' '] = true;
  blanks[0xFF] = true;
  return blanks;
}();

// A table, not comparisons: art mixes blanks and other glyphs at random.
constexpr bool is_blank_glyph(std::uint8_t glyph) {
  return blank_glyphs[glyph];
}

}  // namespace ravlin::converter
