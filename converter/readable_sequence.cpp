/*
 * Writes each byte as a word of its own, except that a run of digits becomes one word; a space
 * goes before every word but the first.
 */
#include "converter/readable_sequence.hpp"

#include "converter/input_codes.hpp"

namespace ravlin::converter {

namespace {
constexpr bool is_digit(std::uint8_t b) {
  return b >= '0' && b <= '9';
}
}  // namespace

std::string readable_sequence(std::span<const std::uint8_t> bytes) {
  static constexpr char hex_digits[] = "0123456789ABCDEF";
  std::string text;
  for (std::size_t at = 0; at < bytes.size();) {
    if (!text.empty()) text += ' ';
    const std::uint8_t b = bytes[at];
    if (b == input::escape) {
      text += "ESC";
      ++at;
    } else if (is_digit(b)) {
      // The digits 4 and 4 give the one word "44", and at is left on the first byte after the run.
      for (; at < bytes.size() && is_digit(bytes[at]); ++at) text += static_cast<char>(bytes[at]);
    } else if (b > 0x20 && b < 0x7F) {
      text += static_cast<char>(b);
      ++at;
    } else {
      text += "0x";
      text += hex_digits[b >> 4];
      text += hex_digits[b & 0x0F];
      ++at;
    }
  }
  return text;
}

}  // namespace ravlin::converter
