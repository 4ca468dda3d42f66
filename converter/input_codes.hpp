// Input bytes with a meaning of their own to the converter.
#pragma once

#include <cstdint>

namespace ravlin::converter::input {

inline constexpr std::uint8_t end_of_read = 0x00;   // the rest of the read is dropped
inline constexpr std::uint8_t end_of_input = 0x1A;  // nothing after it is converted
inline constexpr std::uint8_t escape = 0x1B;
inline constexpr std::uint8_t line_feed = 0x0A;  // ends a read

// The controls an ANSI terminal obeys by the faithful rules; every other
// byte but ESC, 0x00 and 0x1A is a glyph.
inline constexpr std::uint8_t bell = 0x07;
inline constexpr std::uint8_t backspace = 0x08;
inline constexpr std::uint8_t tab = 0x09;
inline constexpr std::uint8_t carriage_return = 0x0D;

constexpr bool is_control(std::uint8_t byte) {
  return byte == bell || byte == backspace || byte == tab || byte == line_feed ||
         byte == carriage_return;
}

}  // namespace ravlin::converter::input
