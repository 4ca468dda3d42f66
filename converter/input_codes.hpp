// Input bytes with a meaning of their own to the converter.
#pragma once

#include <cstdint>

namespace ravlin::converter::input {

inline constexpr std::uint8_t end_of_read = 0x00;   // the rest of the read is dropped
inline constexpr std::uint8_t end_of_input = 0x1A;  // nothing after it is converted
inline constexpr std::uint8_t escape = 0x1B;
inline constexpr std::uint8_t line_feed = 0x0A;  // ends a read

}  // namespace ravlin::converter::input
