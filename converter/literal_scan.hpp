// The editions' scan of a read for where copying literals stops: the next
// byte with a meaning of its own (0x00, 0x1A, ESC) or the first of five
// equal bytes. With SSE2, sixteen positions at a time; otherwise a byte at
// a time.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>

#include <bit>
#endif

#include "converter/input_codes.hpp"
#include "converter/output_codes.hpp"

namespace ravlin::converter {

// Whether bytes[at] has a meaning of its own to the editions' scan.
constexpr bool is_input_code(std::uint8_t b) {
  return b == input::end_of_read || b == input::end_of_input || b == input::escape;
}

// The first position from at on where bytes[at] is an input code or the
// first of code::min_repeat equal bytes, or size.
inline std::size_t find_attention_bytewise(const std::uint8_t* bytes, std::size_t size,
                                           std::size_t at) {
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

#if defined(__SSE2__)

// The same; bytes must be readable for 32 bytes past size.
inline std::size_t find_attention(const std::uint8_t* bytes, std::size_t size, std::size_t at) {
  constexpr std::size_t lanes = 16;
  static_assert(code::min_repeat == 5, "the run test compares four neighbours");
  const __m128i escape_or_end = _mm_set1_epi8(static_cast<char>(input::escape));  // 1A | 1 is 1B
  const __m128i zero = _mm_setzero_si128();
  const __m128i one = _mm_set1_epi8(1);
  while (at < size) {
    const std::uint8_t* const p = bytes + at;
    const auto load = [p](std::size_t offset) {
      return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + offset));
    };
    const __m128i v = load(0);
    const __m128i codes =
        _mm_or_si128(_mm_cmpeq_epi8(_mm_or_si128(v, one), escape_or_end), _mm_cmpeq_epi8(v, zero));
    const __m128i runs =
        _mm_and_si128(_mm_and_si128(_mm_cmpeq_epi8(v, load(1)), _mm_cmpeq_epi8(v, load(2))),
                      _mm_and_si128(_mm_cmpeq_epi8(v, load(3)), _mm_cmpeq_epi8(v, load(4))));
    auto code_mask = static_cast<std::uint32_t>(_mm_movemask_epi8(codes));
    auto run_mask = static_cast<std::uint32_t>(_mm_movemask_epi8(runs));
    const std::size_t left = size - at;
    if (left < lanes + code::min_repeat - 1) {  // positions past the read, or runs through its end
      const std::size_t run_starts = left >= code::min_repeat ? left - (code::min_repeat - 1) : 0;
      run_mask &= (std::uint32_t{1} << run_starts) - 1;
      if (left < lanes) code_mask &= (std::uint32_t{1} << left) - 1;
    }
    const std::uint32_t found = code_mask | run_mask;
    if (found != 0) return at + static_cast<std::size_t>(std::countr_zero(found));
    at += lanes;
  }
  return size;
}

#else

inline std::size_t find_attention(const std::uint8_t* bytes, std::size_t size, std::size_t at) {
  return find_attention_bytewise(bytes, size, at);
}

#endif

}  // namespace ravlin::converter
