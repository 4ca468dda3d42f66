#include "converter/read_masks.hpp"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(RAVLIN_WIDE_VECTORS)
#include <immintrin.h>
#endif

#include <algorithm>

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

bool has_wide_vectors() {
#if defined(RAVLIN_WIDE_VECTORS)
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
#else
  return false;
#endif
}

}  // namespace

ReadMasks::ReadMasks() : wide_(has_wide_vectors()) {}

ReadMasks::ReadMasks(bool wide_vectors) : wide_(wide_vectors && has_wide_vectors()) {}

#if defined(__SSE2__)

// Inlined into its loops, which then make the constants once.
[[gnu::always_inline]] inline std::uint64_t ReadMasks::classify_word(std::size_t word) {
  constexpr std::size_t lanes = 16;
  const __m128i escape_or_end = _mm_set1_epi8(static_cast<char>(input::escape));  // 1A | 1 is 1B
  const __m128i zero = _mm_setzero_si128();
  const __m128i one = _mm_set1_epi8(1);
  const __m128i digit_zero = _mm_set1_epi8('0');
  const __m128i nine = _mm_set1_epi8(9);
  const __m128i separator = _mm_set1_epi8(static_cast<char>(plain::separator));
  const __m128i line_feed = _mm_set1_epi8(static_cast<char>(input::line_feed));
  const auto mask = [](__m128i m) {
    return static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm_movemask_epi8(m)));
  };
  std::uint64_t codes = 0;
  std::uint64_t equal = 0;
  std::uint64_t digits = 0;
  std::uint64_t parameters = 0;
  std::uint64_t line_feeds = 0;
  for (std::size_t lane = 0; lane < bits; lane += lanes) {
    const std::uint8_t* const p = bytes_ + word * bits + lane;
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1));
    const __m128i code =
        _mm_or_si128(_mm_cmpeq_epi8(_mm_or_si128(v, one), escape_or_end), _mm_cmpeq_epi8(v, zero));
    const __m128i from_zero = _mm_sub_epi8(v, digit_zero);
    const __m128i digit = _mm_cmpeq_epi8(_mm_min_epu8(from_zero, nine), from_zero);
    const __m128i parameter = _mm_or_si128(digit, _mm_cmpeq_epi8(v, separator));
    codes |= mask(code) << lane;
    equal |= mask(_mm_cmpeq_epi8(v, next)) << lane;
    digits |= mask(digit) << lane;
    parameters |= mask(parameter) << lane;
    line_feeds |= mask(_mm_cmpeq_epi8(v, line_feed)) << lane;
  }
  attention_[word] = codes;
  digits_[word] = digits;
  parameters_[word] = parameters;
  equal_[word] = equal;
  return line_feeds;
}

#else

inline std::uint64_t ReadMasks::classify_word(std::size_t word) {
  std::uint64_t codes = 0;
  std::uint64_t equal = 0;
  std::uint64_t digits = 0;
  std::uint64_t parameters = 0;
  std::uint64_t line_feeds = 0;
  for (std::size_t bit = 0; bit < bits; ++bit) {
    const std::uint8_t* const p = bytes_ + word * bits + bit;
    const std::uint64_t at = std::uint64_t{1} << bit;
    if (is_input_code(p[0])) codes |= at;
    if (p[0] == p[1]) equal |= at;
    if (plain::is_digit(p[0])) digits |= at;
    if (plain::is_digit(p[0]) || p[0] == plain::separator) parameters |= at;
    if (p[0] == input::line_feed) line_feeds |= at;
  }
  attention_[word] = codes;
  digits_[word] = digits;
  parameters_[word] = parameters;
  equal_[word] = equal;
  return line_feeds;
}

#endif

// A run starts where a byte equals the next one and so do the three after
// it. None starts among the read's last four bytes: equal_ is clear at the
// read's last byte and after it within the last word (the word after that
// may hold anything).
[[gnu::always_inline]] inline void ReadMasks::mark_word_runs(std::size_t word) {
  const std::uint64_t here = equal_[word];
  const std::uint64_t after = equal_[word + 1];
  std::uint64_t starts = here;
  for (unsigned shift = 1; shift < code::min_repeat - 1; ++shift) {
    starts &= (here >> shift) | (after << (bits - shift));
  }
  attention_[word] |= starts;
}

void ReadMasks::classify(std::span<const std::uint8_t> read) {
  bytes_ = read.data();
  size_ = read.size();
  used_ = (size_ + bits - 1) / bits;
  make_room(used_ + padding);
  if (used_ == 0) return;
  classify_words();
  finish_masks();
}

// The runs of each word are marked once the next one is classified, in the
// same loop. A read that the limit ends, where a run may go on past it, is
// classified again as a whole.
std::size_t ReadMasks::classify_line(const std::uint8_t* bytes, std::size_t limit) {
#if defined(RAVLIN_WIDE_VECTORS)
  if (wide_) return classify_line_wide(bytes, limit);
#endif
  bytes_ = bytes;
  const std::size_t most = (limit + bits - 1) / bits;
  make_room(most + padding);
  std::uint64_t line_feeds = classify_word(0);
  std::size_t word = 1;
  while (line_feeds == 0 && word < most) {
    line_feeds = classify_word(word);
    mark_word_runs(word - 1);
    ++word;
  }
  const std::size_t last = word - 1;
  const std::size_t in_last = static_cast<std::size_t>(std::countr_zero(line_feeds)) + 1;
  if (line_feeds == 0 || last * bits + in_last > limit) {
    classify({bytes, limit});
    return limit;
  }
  size_ = last * bits + in_last;
  used_ = word;
  attention_[last] &= low_bits(in_last);
  equal_[last] &= low_bits(in_last - 1);
  mark_word_runs(last);
  return size_;
}

#if defined(RAVLIN_WIDE_VECTORS)

// The 32 positions of a vector where it holds 0xFF.
[[gnu::target("avx2")]] inline std::uint64_t wide_mask(__m256i m) {
  return static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(m)));
}

[[gnu::always_inline]] inline std::uint64_t ReadMasks::classify_word_wide(std::size_t word) {
  constexpr std::size_t lanes = 32;
  const __m256i escape_or_end = _mm256_set1_epi8(static_cast<char>(input::escape));
  const __m256i zero = _mm256_setzero_si256();
  const __m256i one = _mm256_set1_epi8(1);
  const __m256i digit_zero = _mm256_set1_epi8('0');
  const __m256i nine = _mm256_set1_epi8(9);
  const __m256i separator = _mm256_set1_epi8(static_cast<char>(plain::separator));
  const __m256i line_feed = _mm256_set1_epi8(static_cast<char>(input::line_feed));
  std::uint64_t codes = 0;
  std::uint64_t equal = 0;
  std::uint64_t digits = 0;
  std::uint64_t parameters = 0;
  std::uint64_t line_feeds = 0;
  for (std::size_t lane = 0; lane < bits; lane += lanes) {
    const std::uint8_t* const p = bytes_ + word * bits + lane;
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 1));
    const __m256i code = _mm256_or_si256(_mm256_cmpeq_epi8(_mm256_or_si256(v, one), escape_or_end),
                                         _mm256_cmpeq_epi8(v, zero));
    const __m256i from_zero = _mm256_sub_epi8(v, digit_zero);
    const __m256i digit = _mm256_cmpeq_epi8(_mm256_min_epu8(from_zero, nine), from_zero);
    const __m256i parameter = _mm256_or_si256(digit, _mm256_cmpeq_epi8(v, separator));
    codes |= wide_mask(code) << lane;
    equal |= wide_mask(_mm256_cmpeq_epi8(v, next)) << lane;
    digits |= wide_mask(digit) << lane;
    parameters |= wide_mask(parameter) << lane;
    line_feeds |= wide_mask(_mm256_cmpeq_epi8(v, line_feed)) << lane;
  }
  attention_[word] = codes;
  digits_[word] = digits;
  parameters_[word] = parameters;
  equal_[word] = equal;
  return line_feeds;
}

// classify_line and classify_word with 32 positions a vector.
std::size_t ReadMasks::classify_line_wide(const std::uint8_t* bytes, std::size_t limit) {
  bytes_ = bytes;
  const std::size_t most = (limit + bits - 1) / bits;
  make_room(most + padding);
  std::uint64_t line_feeds = classify_word_wide(0);
  std::size_t word = 1;
  while (line_feeds == 0 && word < most) {
    line_feeds = classify_word_wide(word);
    mark_word_runs(word - 1);
    ++word;
  }
  const std::size_t last = word - 1;
  const std::size_t in_last = static_cast<std::size_t>(std::countr_zero(line_feeds)) + 1;
  if (line_feeds == 0 || last * bits + in_last > limit) {
    classify({bytes, limit});
    return limit;
  }
  size_ = last * bits + in_last;
  used_ = word;
  attention_[last] &= low_bits(in_last);
  equal_[last] &= low_bits(in_last - 1);
  mark_word_runs(last);
  return size_;
}

#endif

void ReadMasks::make_room(std::size_t words) {
  if (capacity_ >= words) return;
  capacity_ = words;
  constexpr std::size_t masks = 4;  // attention, digits, parameters, equal
  storage_.assign(masks * capacity_, 0);
  attention_ = storage_.data();
  digits_ = attention_ + capacity_;
  parameters_ = digits_ + capacity_;
  equal_ = parameters_ + capacity_;
}

// Nothing past the read's end needs a decision, and a byte equals its next
// one only when that one is within the read; only the last word reaches
// past it. (Digits past the end make no sequence: a sequence's final byte
// must be within the read.)
void ReadMasks::finish_masks() {
  const std::size_t last = used_ - 1;
  const std::size_t in_last = size_ - last * bits;
  attention_[last] &= low_bits(in_last);
  equal_[last] &= low_bits(in_last - 1);
  mark_runs();
}

void ReadMasks::classify_words() {
  for (std::size_t word = 0; word < used_; ++word) classify_word(word);
}

void ReadMasks::mark_runs() {
  for (std::size_t word = 0; word < used_; ++word) mark_word_runs(word);
}

}  // namespace ravlin::converter
