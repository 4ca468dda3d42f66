// Where the editions' rules stop copying literals: at the next byte with a
// meaning of its own (0x00, 0x1A, ESC) or the first of five equal bytes, a
// byte at a time. The conversion finds the same positions in a read's masks
// (ReadMasks); this is what those are held to.
#pragma once

#include <cstddef>
#include <cstdint>

#include "converter/input_codes.hpp"
#include "converter/output_codes.hpp"

namespace ravlin::converter {

// Whether bytes[at] has a meaning of its own to the editions' scan.
constexpr bool is_input_code(std::uint8_t b) {
  return b == input::end_of_read || b == input::end_of_input || b == input::escape;
}

// The first position from at on where bytes[at] is an input code or the
// first of code::min_repeat equal bytes, or size.
inline std::size_t find_attention(const std::uint8_t* bytes, std::size_t size, std::size_t at) {
  for (; at < size; ++at) {
    const std::uint8_t b = bytes[at];
    if (is_input_code(b)) return at;
    if (at + code::min_repeat <= size && b == bytes[at + 1] && b == bytes[at + 2] &&
        b == bytes[at + 3] && b == bytes[at + 4]) {
      return at;
    }
  }
  return at;
}

}  // namespace ravlin::converter
