#include "converter/read_masks.hpp"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "converter/input_codes.hpp"
#include "converter/literal_scan.hpp"
#include "converter/output_codes.hpp"

namespace ravlin::converter {

namespace {

static_assert(code::min_repeat == 5, "a run start is four equal neighbours in a row");

// The low count bits, count at most 64.
constexpr std::uint64_t low_bits(std::size_t count) {
  return count >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << count) - 1;
}

}  // namespace

void ReadMasks::classify(std::span<const std::uint8_t> read) {
  bytes_ = read.data();
  size_ = read.size();
  used_ = (size_ + bits - 1) / bits;
  if (capacity_ < used_ + padding) {
    capacity_ = used_ + padding;
    constexpr std::size_t masks = 4;  // attention, digits, parameters, equal
    storage_.assign(masks * capacity_, 0);
    attention_ = storage_.data();
    digits_ = attention_ + capacity_;
    parameters_ = digits_ + capacity_;
    equal_ = parameters_ + capacity_;
  }
  if (used_ == 0) {
    mark_end();
    return;
  }
  // Nothing past the read's end needs a decision, and a byte equals its
  // next one only when that one is within the read; only the last word
  // reaches past it. (Digits past the end make no sequence: a sequence's
  // final byte must be within the read.)
  const std::size_t last = used_ - 1;
  const std::size_t in_last = size_ - last * bits;
  if (attention_kind_ == Attention::faithful) {
    classify_words<Attention::faithful>();
  } else {
    classify_words<Attention::edition>();
    equal_[last] &= low_bits(in_last - 1);
    mark_runs();
  }
  attention_[last] &= low_bits(in_last);
  mark_end();
}

// The stop at the read's end, the position after its last byte: in the
// last word, or first in the one after it, where what follows it (left
// from an earlier read) is never reached.
void ReadMasks::mark_end() {
  attention_[size_ / bits] |= std::uint64_t{1} << (size_ % bits);
}

#if defined(__SSE2__)

namespace {

// Where the 16 bytes of v stop a scan, as a byte mask: for the editions'
// rules the input codes (runs are marked apart), for the faithful rules
// every byte that is_faithful_stop.
template <Attention attention>
__m128i stops(__m128i v) {
  const __m128i escape_or_end = _mm_set1_epi8(static_cast<char>(input::escape));  // 1A | 1 is 1B
  const __m128i code =
      _mm_or_si128(_mm_cmpeq_epi8(_mm_or_si128(v, _mm_set1_epi8(1)), escape_or_end),
                   _mm_cmpeq_epi8(v, _mm_setzero_si128()));
  if constexpr (attention == Attention::edition) {
    return code;
  } else {
    static_assert(input::backspace == input::bell + 1 && input::tab == input::bell + 2 &&
                      input::line_feed == input::bell + 3,
                  "the controls from the bell to the line feed follow one another");
    const __m128i from_bell = _mm_sub_epi8(v, _mm_set1_epi8(static_cast<char>(input::bell)));
    const __m128i bell_to_line_feed =
        _mm_cmpeq_epi8(_mm_min_epu8(from_bell, _mm_set1_epi8(3)), from_bell);
    const __m128i carriage_return =
        _mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(input::carriage_return)));
    return _mm_or_si128(code, _mm_or_si128(bell_to_line_feed, carriage_return));
  }
}

}  // namespace

template <Attention attention>
void ReadMasks::classify_words() {
  constexpr std::size_t lanes = 16;
  const __m128i digit_zero = _mm_set1_epi8('0');
  const __m128i nine = _mm_set1_epi8(9);
  const __m128i separator = _mm_set1_epi8(static_cast<char>(plain::separator));
  const auto mask = [](__m128i m) {
    return static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm_movemask_epi8(m)));
  };
  for (std::size_t word = 0; word < used_; ++word) {
    std::uint64_t codes = 0;
    std::uint64_t equal = 0;
    std::uint64_t digits = 0;
    std::uint64_t parameters = 0;
    for (std::size_t lane = 0; lane < bits; lane += lanes) {
      const std::uint8_t* const p = bytes_ + word * bits + lane;
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      const __m128i from_zero = _mm_sub_epi8(v, digit_zero);
      const __m128i digit = _mm_cmpeq_epi8(_mm_min_epu8(from_zero, nine), from_zero);
      const __m128i parameter = _mm_or_si128(digit, _mm_cmpeq_epi8(v, separator));
      codes |= mask(stops<attention>(v)) << lane;
      if constexpr (attention == Attention::edition) {
        const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1));
        equal |= mask(_mm_cmpeq_epi8(v, next)) << lane;
      }
      digits |= mask(digit) << lane;
      parameters |= mask(parameter) << lane;
    }
    attention_[word] = codes;
    digits_[word] = digits;
    parameters_[word] = parameters;
    equal_[word] = equal;
  }
}

#else

template <Attention attention>
void ReadMasks::classify_words() {
  for (std::size_t word = 0; word < used_; ++word) {
    std::uint64_t codes = 0;
    std::uint64_t equal = 0;
    std::uint64_t digits = 0;
    std::uint64_t parameters = 0;
    for (std::size_t bit = 0; bit < bits; ++bit) {
      const std::uint8_t* const p = bytes_ + word * bits + bit;
      const std::uint64_t at = std::uint64_t{1} << bit;
      const bool stop =
          attention == Attention::edition ? is_input_code(p[0]) : is_faithful_stop(p[0]);
      if (stop) codes |= at;
      if (attention == Attention::edition && p[0] == p[1]) equal |= at;
      if (plain::is_digit(p[0])) digits |= at;
      if (plain::is_digit(p[0]) || p[0] == plain::separator) parameters |= at;
    }
    attention_[word] = codes;
    digits_[word] = digits;
    parameters_[word] = parameters;
    equal_[word] = equal;
  }
}

#endif

// A run starts where a byte equals the next one and so do the three after
// it. None starts among the read's last four bytes: equal_ is clear at the
// read's last byte and after it within the last word (the word after that
// may hold anything).
void ReadMasks::mark_runs() {
  for (std::size_t word = 0; word < used_; ++word) {
    const std::uint64_t here = equal_[word];
    const std::uint64_t after = equal_[word + 1];
    std::uint64_t starts = here;
    for (unsigned shift = 1; shift < code::min_repeat - 1; ++shift) {
      starts &= (here >> shift) | (after << (bits - shift));
    }
    attention_[word] |= starts;
  }
}

}  // namespace ravlin::converter
