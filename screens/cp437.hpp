// Code page 437, the character set of BBS screens: the glyph a PC text
// screen shows for each byte, control bytes included (0x01 is a smiling
// face, 0x7F a house), as Unicode.
#pragma once

#include <cstdint>
#include <string_view>

namespace ravlin::screens {

// The glyph of byte as a code point; 0x00 shows as a blank.
char32_t cp437_glyph(std::uint8_t byte);

// The same glyph written as UTF-8, one to three bytes.
std::string_view cp437_utf8(std::uint8_t byte);

}  // namespace ravlin::screens
