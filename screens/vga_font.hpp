// The IBM VGA text font: 256 glyphs of 8 by 16 pixels in code page 437
// order, each glyph 16 rows of 8 bits, the leftmost pixel in the highest
// bit. The table is made at build time from the console font
// default8x16.psf.gz (Debian's console-data), so the program carries it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace ravlin::screens {

inline constexpr std::size_t glyph_width = 8;
inline constexpr std::size_t glyph_height = 16;

using GlyphRows = std::array<std::uint8_t, glyph_height>;

extern const std::array<GlyphRows, 256> vga_font_glyphs;

inline const GlyphRows& vga_glyph(std::uint8_t byte) {
  return vga_font_glyphs[byte];
}

}  // namespace ravlin::screens
