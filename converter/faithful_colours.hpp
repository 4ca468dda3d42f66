// The colours an ANSI terminal shows for SGR numbers, as attribute colours
// (0 to 15, 8 added for the bright forms): the sixteen of SGR 30-37 and
// 90-97, and the nearest of them for 256-colour and 24-bit colours, by the
// palette of the ANSI terminal that --verify draws originals on.
#pragma once

#include <cstdint>

#include "converter/attribute_colours.hpp"

namespace ravlin::converter {

// The attribute colour of SGR colour index 0 to 15 (30 + n, 90 + n - 8).
constexpr std::uint8_t indexed_colour(unsigned index) {
  return static_cast<std::uint8_t>(sgr_to_attribute[index & 0x07] | (index & colour::bright));
}
// The nearest attribute colour of a 256-colour index, or of red, green, blue.
std::uint8_t nearest_of_256(unsigned index);
std::uint8_t nearest_of_rgb(std::uint8_t red, std::uint8_t green, std::uint8_t blue);

}  // namespace ravlin::converter
