// A control sequence as the tokenizer hands it over, finished: ESC [, then
// parameters, then the byte that ended it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace ravlin::converter {

// A byte that ends a control sequence as its command; any other byte that
// is no parameter ends it early.
constexpr bool is_final_byte(std::uint8_t b) {
  return b >= 0x40 && b <= 0x7E;
}

struct ControlSequence {
  // A number that is not there: a missing one, or one that wrapped to it.
  static constexpr std::int16_t absent = -1;

  std::span<const std::int16_t> numbers;  // in order; 16-bit, so a long number wraps
  std::uint8_t final_byte = 0;            // the byte that ended the sequence
  std::uint8_t private_marker = 0;        // < = > or ? as the first parameter byte, or 0
  bool malformed = false;                 // other parameter bytes, intermediates, too many numbers

  std::int16_t number(std::size_t index) const {
    return index < numbers.size() ? numbers[index] : absent;
  }
};

}  // namespace ravlin::converter
