// Finding where the literal bytes of a read end: at the next byte with a
// meaning of its own (0x00, 0x1A, ESC) or the first of five or more equal
// bytes. The plain scan comes first; the vector scan below it finds the
// same positions sixteen bytes at a time.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>

#include <bit>
#endif

#include "input_codes.hpp"
#include "output_codes.hpp"

namespace ravlin {

namespace plain_scan {

inline bool is_input_code(std::uint8_t b) {
  return b == input::end_of_read || b == input::end_of_input || b == input::escape;
}

// True when bytes[at] is an input code or the first of five equal bytes.
inline bool needs_attention(const std::uint8_t* bytes, std::size_t at, std::size_t size) {
  const std::uint8_t b = bytes[at];
  if (is_input_code(b)) return true;
  return at + code::min_repeat <= size && b == bytes[at + 1] && b == bytes[at + 2] &&
         b == bytes[at + 3] && b == bytes[at + 4];
}

// First position from at on that needs attention, or size.
inline std::size_t find_attention(const std::uint8_t* bytes, std::size_t at, std::size_t size) {
  while (at < size && !needs_attention(bytes, at, size)) ++at;
  return at;
}

// End of the run of bytes equal to bytes[at]: the first position after at
// that holds another byte, or size.
inline std::size_t run_end(const std::uint8_t* bytes, std::size_t at, std::size_t size) {
  const std::uint8_t b = bytes[at];
  std::size_t end = at + 1;
  while (end < size && bytes[end] == b) ++end;
  return end;
}

}  // namespace plain_scan

#if defined(__SSE2__)
namespace vector_scan {

constexpr std::size_t lanes = 16;
// Bytes looked at past a position to tell whether a run starts there.
constexpr std::size_t run_tail = code::min_repeat - 1;
constexpr std::size_t window = lanes + run_tail;
static_assert(input::end_of_input == 0x1A && input::escape == 0x1B, "one compare finds both");

inline __m128i load(const std::uint8_t* at) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}

// Bit i set: at[i] is an input code.
inline unsigned input_code_mask(const std::uint8_t* at) {
  const __m128i b = load(at);
  const __m128i zero = _mm_cmpeq_epi8(b, _mm_setzero_si128());
  const __m128i sub_or_esc = _mm_cmpeq_epi8(_mm_or_si128(b, _mm_set1_epi8(1)), _mm_set1_epi8(0x1B));
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(zero, sub_or_esc)));
}

// Bit i set: at[i] needs attention. Reads at[0] to at[window - 1].
inline unsigned attention_mask(const std::uint8_t* at) {
  const __m128i e01 = _mm_cmpeq_epi8(load(at), load(at + 1));
  const __m128i e12 = _mm_cmpeq_epi8(load(at + 1), load(at + 2));
  const __m128i e23 = _mm_cmpeq_epi8(load(at + 2), load(at + 3));
  const __m128i e34 = _mm_cmpeq_epi8(load(at + 3), load(at + 4));
  const __m128i run = _mm_and_si128(_mm_and_si128(e01, e12), _mm_and_si128(e23, e34));
  return static_cast<unsigned>(_mm_movemask_epi8(run)) | input_code_mask(at);
}

// As plain_scan::find_attention, for reads of at least one window. Near the
// end the last vectors overlap positions already cleared; their bits are
// shifted out.
inline std::size_t find_attention(const std::uint8_t* bytes, std::size_t at, std::size_t size) {
  for (; at + window <= size; at += lanes) {
    if (const unsigned mask = attention_mask(bytes + at)) return at + std::countr_zero(mask);
  }
  // Runs can still start up to size - min_repeat.
  const std::size_t last_runs = size - window;
  if (at < size - run_tail) {
    const unsigned mask = attention_mask(bytes + last_runs) >> (at - last_runs);
    if (mask != 0) return at + std::countr_zero(mask);
    at = size - run_tail;
  }
  // The last few positions can only hold input codes.
  const std::size_t last_codes = size - lanes;
  const unsigned mask = input_code_mask(bytes + last_codes) >> (at - last_codes);
  return mask != 0 ? at + std::countr_zero(mask) : size;
}

inline std::size_t run_end(const std::uint8_t* bytes, std::size_t at, std::size_t size) {
  const __m128i run = _mm_set1_epi8(static_cast<char>(bytes[at]));
  std::size_t end = at + 1;
  for (; end + lanes <= size; end += lanes) {
    const auto same =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(load(bytes + end), run)));
    if (same != 0xFFFF) return end + std::countr_one(same);
  }
  return plain_scan::run_end(bytes, end - 1, size);
}

}  // namespace vector_scan

inline std::size_t find_attention(const std::uint8_t* bytes, std::size_t at, std::size_t size) {
  if (size >= vector_scan::window) return vector_scan::find_attention(bytes, at, size);
  return plain_scan::find_attention(bytes, at, size);
}

inline std::size_t run_end(const std::uint8_t* bytes, std::size_t at, std::size_t size) {
  return vector_scan::run_end(bytes, at, size);
}

#else

inline std::size_t find_attention(const std::uint8_t* bytes, std::size_t at, std::size_t size) {
  return plain_scan::find_attention(bytes, at, size);
}

inline std::size_t run_end(const std::uint8_t* bytes, std::size_t at, std::size_t size) {
  return plain_scan::run_end(bytes, at, size);
}

#endif

}  // namespace ravlin
