// The shape nearly every control sequence of art has, read in one go: ESC
// [, at most four numbers of at most four digits with separators between
// and around them, and a final byte 0x40 to 0x7E, all within the bytes. The
// sequence tokenizer reads the same bytes to the same sequence when empty
// parameters take no place, or when there is none (empty_parameters is
// false); anything else is left to it.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "converter/control_sequence.hpp"

namespace ravlin::converter {

struct PlainSequence {
  static constexpr std::size_t most_numbers = 4;
  static constexpr std::size_t most_digits = 4;

  std::array<std::int16_t, most_numbers> numbers{};
  std::size_t count = 0;
  std::size_t end = 0;  // where the final byte is
  std::uint8_t final_byte = 0;
  bool empty_parameters = false;  // a separator first or after another

  ControlSequence sequence() const {
    return {.numbers = {numbers.data(), count}, .final_byte = final_byte};
  }
};

namespace plain {

constexpr std::uint8_t introducer = '[';
constexpr std::uint8_t separator = ';';
// The positions a plain sequence's parameter bytes are looked for in.
constexpr std::size_t lanes = 16;

constexpr bool is_digit(std::uint8_t b) {
  return b >= '0' && b <= '9';
}

// The number of the digits at bytes ('0' to '9'), count of them, 1 to 4:
// the four bytes there taken at once, the ones past the digits shifted out.
inline std::int16_t digits_value(const std::uint8_t* bytes, std::size_t count) {
  if constexpr (std::endian::native != std::endian::little) {
    int value = 0;
    for (std::size_t i = 0; i < count; ++i) value = value * 10 + (bytes[i] - '0');
    return static_cast<std::int16_t>(value);
  }
  std::uint32_t v = 0;
  std::memcpy(&v, bytes, sizeof v);
  v -= 0x30303030U;  // a borrow only runs upwards, into bytes shifted out
  v <<= 8 * (4 - count);
  v = (v * 10 + (v >> 8)) & 0x00FF00FFU;  // pairs of digits
  v = (v * 100 + (v >> 16)) & 0xFFFFU;
  return static_cast<std::int16_t>(v);
}

// The plain sequence at bytes[esc], ESC [, read from the masks of the
// lanes positions from bytes[esc + 2] on: digit_mask of its digits,
// parameter_mask of its digits and separators, past the bytes' size
// either way. False when the bytes there have another shape.
inline bool read_from_masks(const std::uint8_t* bytes, std::size_t size, std::size_t esc,
                            std::uint32_t digit_mask, std::uint32_t parameter_mask,
                            PlainSequence& sequence) {
  const auto length = static_cast<std::size_t>(std::countr_one(parameter_mask));
  const std::size_t end = esc + 2 + length;
  if (length >= lanes || end >= size || !is_final_byte(bytes[end])) return false;
  const std::uint32_t within = (std::uint32_t{1} << length) - 1;
  const std::uint32_t in_sequence = digit_mask & within;
  const std::uint32_t separator_mask = parameter_mask & ~digit_mask & within;
  sequence.empty_parameters =
      ((separator_mask & 1) | (separator_mask & (separator_mask >> 1))) != 0;
  std::uint32_t starts = in_sequence & ~(in_sequence << 1);
  std::size_t count = 0;
  const std::uint8_t* const parameters = bytes + esc + 2;
  for (; starts != 0; starts &= starts - 1) {
    if (count == PlainSequence::most_numbers) return false;
    const auto start = static_cast<std::size_t>(std::countr_zero(starts));
    const auto digit_count = static_cast<std::size_t>(std::countr_one(in_sequence >> start));
    if (digit_count > PlainSequence::most_digits) return false;
    sequence.numbers[count++] = digits_value(parameters + start, digit_count);
  }
  sequence.count = count;
  sequence.end = end;
  sequence.final_byte = bytes[end];
  return true;
}

}  // namespace plain

#if defined(__SSE2__)

// The bytes from bytes[esc] that reading a plain sequence may load, within
// the bytes or not.
inline constexpr std::size_t plain_sequence_reach = 32;

// Reads the plain sequence at bytes[esc], an ESC, into sequence; false when
// the bytes there have another shape. bytes[esc] to bytes[esc +
// plain_sequence_reach - 1] must be readable.
inline bool read_plain_sequence(const std::uint8_t* bytes, std::size_t size, std::size_t esc,
                                PlainSequence& sequence) {
  if (esc + 1 >= size || bytes[esc + 1] != plain::introducer) return false;
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + esc + 2));
  const __m128i digits = _mm_and_si128(_mm_cmpeq_epi8(_mm_max_epu8(v, _mm_set1_epi8('0')), v),
                                       _mm_cmpeq_epi8(_mm_min_epu8(v, _mm_set1_epi8('9')), v));
  const __m128i separators = _mm_cmpeq_epi8(v, _mm_set1_epi8(plain::separator));
  const auto digit_mask = static_cast<std::uint32_t>(_mm_movemask_epi8(digits));
  const auto parameter_mask =
      digit_mask | static_cast<std::uint32_t>(_mm_movemask_epi8(separators));
  return plain::read_from_masks(bytes, size, esc, digit_mask, parameter_mask, sequence);
}

#else

inline bool read_plain_sequence(const std::uint8_t* bytes, std::size_t size, std::size_t esc,
                                PlainSequence& sequence) {
  if (esc + 1 >= size || bytes[esc + 1] != plain::introducer) return false;
  std::size_t at = esc + 2;
  std::size_t count = 0;
  sequence.empty_parameters = false;
  while (at < size && (plain::is_digit(bytes[at]) || bytes[at] == plain::separator)) {
    if (bytes[at] == plain::separator) {
      if (at == esc + 2 || bytes[at - 1] == plain::separator) sequence.empty_parameters = true;
      ++at;
      continue;
    }
    std::size_t digits = 0;
    while (at + digits < size && plain::is_digit(bytes[at + digits])) ++digits;
    if (count == PlainSequence::most_numbers || digits > PlainSequence::most_digits) return false;
    sequence.numbers[count++] = plain::digits_value(bytes + at, digits);
    at += digits;
  }
  if (at >= size || !is_final_byte(bytes[at])) return false;
  sequence.count = count;
  sequence.end = at;
  sequence.final_byte = bytes[at];
  return true;
}

#endif

}  // namespace ravlin::converter
