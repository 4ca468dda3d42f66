// The colours of the attribute byte, and how SGR numbers them.
#pragma once

#include <array>
#include <cstdint>

namespace ravlin::converter {

// Colour numbers as the attribute byte holds them; 8 added is the bright
// form (intensity), so a foreground or background is 0 to 15.
namespace colour {
inline constexpr std::uint8_t black = 0;
inline constexpr std::uint8_t blue = 1;
inline constexpr std::uint8_t green = 2;
inline constexpr std::uint8_t cyan = 3;
inline constexpr std::uint8_t red = 4;
inline constexpr std::uint8_t magenta = 5;
inline constexpr std::uint8_t yellow = 6;
inline constexpr std::uint8_t white = 7;
inline constexpr std::uint8_t bright = 8;
}  // namespace colour

// SGR colour n (30 + n, 40 + n: black red green yellow blue magenta cyan
// white) is attribute colour sgr_to_attribute[n]. The table is its own
// inverse, so it also gives the SGR colour of an attribute colour.
inline constexpr std::array<std::uint8_t, 8> sgr_to_attribute = {
    colour::black, colour::red,     colour::green, colour::yellow,
    colour::blue,  colour::magenta, colour::cyan,  colour::white};

}  // namespace ravlin::converter
