// One character cell of a screen.
#pragma once

#include <cstdint>

#include "converter/attribute_colours.hpp"
#include "converter/blank_glyphs.hpp"

namespace ravlin::screens {

// A code page 437 byte and the colours it is shown in.
struct Cell {
  std::uint8_t character = ' ';
  std::uint8_t foreground = converter::colour::white;
  std::uint8_t background = converter::colour::black;
  bool blink = false;

  bool operator==(const Cell&) const = default;
};

// 0x00, blank and 0xFF show no glyph.
using converter::is_blank_glyph;

// What an empty screen shows: nothing on black.
inline bool is_blank_on_black(const Cell& cell) {
  return is_blank_glyph(cell.character) && cell.background == converter::colour::black;
}

}  // namespace ravlin::screens
