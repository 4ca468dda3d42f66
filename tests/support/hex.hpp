// Bytes written as hexadecimal text, the way the tests state inputs and
// expected outputs: "16 01 10 8C".
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace ravlin::testing {

using Bytes = std::vector<std::uint8_t>;

// Pairs of hex digits; blanks and line ends between them are ignored.
inline Bytes from_hex(std::string_view text) {
  auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  Bytes bytes;
  // The first digit of a pair waiting for its second; -1 means none, since 0 is itself a digit.
  int high = -1;
  for (const char c : text) {
    if (c == ' ' || c == '\n' || c == '\r' || c == '\t') {
      // A blank may separate pairs but not split one: "1601" and "16 01" both pass, "1 6" throws.
      if (high >= 0) throw std::invalid_argument("odd hex digit in: " + std::string(text));
      continue;
    }
    const int value = digit(c);
    if (value < 0) throw std::invalid_argument("not hex: " + std::string(text));
    if (high < 0) {
      high = value;
    } else {
      // For "8C", high is 8 and value 12, which gives 0x8C.
      bytes.push_back(static_cast<std::uint8_t>(high << 4 | value));
      high = -1;
    }
  }
  if (high >= 0) throw std::invalid_argument("odd hex digit in: " + std::string(text));
  return bytes;
}

// Upper case with single blanks between bytes, so from_hex reads the result back to the same
// bytes.
inline std::string to_hex(const Bytes& bytes) {
  static constexpr char digits[] = "0123456789ABCDEF";
  std::string text;
  for (const std::uint8_t b : bytes) {
    if (!text.empty()) text += ' ';
    text += digits[b >> 4];
    text += digits[b & 0x0F];
  }
  return text;
}

inline Bytes from_text(std::string_view text) {
  return Bytes(text.begin(), text.end());
}

inline Bytes repeated(std::uint8_t byte, std::size_t count) {
  // Parentheses matter: braces would pick the initializer-list constructor.
  return Bytes(count, byte);
}

// Taking a by value leaves the caller's left operand unchanged and keeps x + x from inserting a
// vector into itself.
inline Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

}  // namespace ravlin::testing
