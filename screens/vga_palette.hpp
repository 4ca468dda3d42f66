// The sixteen colours of a PC text screen as a VGA card shows them, in the
// order of the attribute byte's colour numbers (see
// converter/attribute_colours.hpp): yellow without intensity is brown.
#pragma once

#include <array>
#include <cstdint>

namespace ravlin::screens {

struct Rgb {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;

  bool operator==(const Rgb&) const = default;
};

inline constexpr std::array<Rgb, 16> vga_palette = {{
    {0x00, 0x00, 0x00},  // black
    {0x00, 0x00, 0xAA},  // blue
    {0x00, 0xAA, 0x00},  // green
    {0x00, 0xAA, 0xAA},  // cyan
    {0xAA, 0x00, 0x00},  // red
    {0xAA, 0x00, 0xAA},  // magenta
    {0xAA, 0x55, 0x00},  // brown
    {0xAA, 0xAA, 0xAA},  // white (light grey)
    {0x55, 0x55, 0x55},  // dark grey
    {0x55, 0x55, 0xFF},  // bright blue
    {0x55, 0xFF, 0x55},  // bright green
    {0x55, 0xFF, 0xFF},  // bright cyan
    {0xFF, 0x55, 0x55},  // bright red
    {0xFF, 0x55, 0xFF},  // bright magenta
    {0xFF, 0xFF, 0x55},  // yellow
    {0xFF, 0xFF, 0xFF},  // bright white
}};

}  // namespace ravlin::screens
