#include "converter/read_masks.hpp"

#include <array>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__SSE2__)
#include <immintrin.h>
#define RAVLIN_HAS_AVX2_CLASSIFIER 1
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

// One word of each mask, 64 bytes classified.
struct WordMasks {
  std::uint64_t stops = 0;
  std::uint64_t digits = 0;
  std::uint64_t parameters = 0;
  std::uint64_t equal = 0;
};

// The masks' rows lie stride words apart in the order of WordMasks.
void store(std::uint64_t* masks, std::size_t stride, std::size_t word, const WordMasks& m) {
  masks[word] = m.stops;
  masks[stride + word] = m.digits;
  masks[(2 * stride) + word] = m.parameters;
  masks[(3 * stride) + word] = m.equal;
}

constexpr std::size_t word_bytes = 64;

// The reference the vector classifiers are held to.
template <Attention attention>
void classify_bytes(const std::uint8_t* bytes, std::size_t words, std::uint64_t* masks,
                    std::size_t stride) {
  for (std::size_t word = 0; word < words; ++word) {
    WordMasks m;
    for (std::size_t bit = 0; bit < word_bytes; ++bit) {
      const std::uint8_t* const p = bytes + (word * word_bytes) + bit;
      const std::uint64_t at = std::uint64_t{1} << bit;
      const bool stop =
          attention == Attention::edition ? is_input_code(p[0]) : is_faithful_stop(p[0]);
      if (stop) m.stops |= at;
      if (attention == Attention::edition && p[0] == p[1]) m.equal |= at;
      if (plain::is_digit(p[0])) m.digits |= at;
      if (plain::is_digit(p[0]) || p[0] == plain::separator) m.parameters |= at;
    }
    store(masks, stride, word, m);
  }
}

static_assert(input::backspace == input::bell + 1 && input::tab == input::bell + 2 &&
                  input::line_feed == input::bell + 3,
              "the controls from the bell to the line feed follow one another");

#if defined(__SSE2__)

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
    const __m128i from_bell = _mm_sub_epi8(v, _mm_set1_epi8(static_cast<char>(input::bell)));
    const __m128i bell_to_line_feed =
        _mm_cmpeq_epi8(_mm_min_epu8(from_bell, _mm_set1_epi8(3)), from_bell);
    const __m128i carriage_return =
        _mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(input::carriage_return)));
    return _mm_or_si128(code, _mm_or_si128(bell_to_line_feed, carriage_return));
  }
}

std::uint64_t bits_of(__m128i byte_mask) {
  return static_cast<std::uint32_t>(_mm_movemask_epi8(byte_mask));
}

template <Attention attention>
void classify_sse2(const std::uint8_t* bytes, std::size_t words, std::uint64_t* masks,
                   std::size_t stride) {
  constexpr std::size_t lanes = 16;
  const __m128i digit_zero = _mm_set1_epi8('0');
  const __m128i nine = _mm_set1_epi8(9);
  const __m128i separator = _mm_set1_epi8(static_cast<char>(plain::separator));
  for (std::size_t word = 0; word < words; ++word) {
    WordMasks m;
    for (std::size_t lane = 0; lane < word_bytes; lane += lanes) {
      const std::uint8_t* const p = bytes + (word * word_bytes) + lane;
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      const __m128i from_zero = _mm_sub_epi8(v, digit_zero);
      const __m128i digit = _mm_cmpeq_epi8(_mm_min_epu8(from_zero, nine), from_zero);
      const __m128i parameter = _mm_or_si128(digit, _mm_cmpeq_epi8(v, separator));
      m.stops |= bits_of(stops<attention>(v)) << lane;
      if constexpr (attention == Attention::edition) {
        const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1));
        m.equal |= bits_of(_mm_cmpeq_epi8(v, next)) << lane;
      }
      m.digits |= bits_of(digit) << lane;
      m.parameters |= bits_of(parameter) << lane;
    }
    store(masks, stride, word, m);
  }
}

#endif

#if defined(RAVLIN_HAS_AVX2_CLASSIFIER)

// The same as stops() for the 32 bytes of v.
template <Attention attention>
[[gnu::target("avx2")]] __m256i stops_avx2(__m256i v) {
  const __m256i escape_or_end = _mm256_set1_epi8(static_cast<char>(input::escape));
  const __m256i code =
      _mm256_or_si256(_mm256_cmpeq_epi8(_mm256_or_si256(v, _mm256_set1_epi8(1)), escape_or_end),
                      _mm256_cmpeq_epi8(v, _mm256_setzero_si256()));
  if constexpr (attention == Attention::edition) {
    return code;
  } else {
    const __m256i from_bell = _mm256_sub_epi8(v, _mm256_set1_epi8(static_cast<char>(input::bell)));
    const __m256i bell_to_line_feed =
        _mm256_cmpeq_epi8(_mm256_min_epu8(from_bell, _mm256_set1_epi8(3)), from_bell);
    const __m256i carriage_return =
        _mm256_cmpeq_epi8(v, _mm256_set1_epi8(static_cast<char>(input::carriage_return)));
    return _mm256_or_si256(code, _mm256_or_si256(bell_to_line_feed, carriage_return));
  }
}

[[gnu::target("avx2")]] std::uint64_t bits_of_avx2(__m256i byte_mask) {
  return static_cast<std::uint32_t>(_mm256_movemask_epi8(byte_mask));
}

template <Attention attention>
[[gnu::target("avx2")]] void classify_avx2(const std::uint8_t* bytes, std::size_t words,
                                           std::uint64_t* masks, std::size_t stride) {
  constexpr std::size_t lanes = 32;
  const __m256i digit_zero = _mm256_set1_epi8('0');
  const __m256i nine = _mm256_set1_epi8(9);
  const __m256i separator = _mm256_set1_epi8(static_cast<char>(plain::separator));
  for (std::size_t word = 0; word < words; ++word) {
    WordMasks m;
    for (std::size_t lane = 0; lane < word_bytes; lane += lanes) {
      const std::uint8_t* const p = bytes + (word * word_bytes) + lane;
      const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
      const __m256i from_zero = _mm256_sub_epi8(v, digit_zero);
      const __m256i digit = _mm256_cmpeq_epi8(_mm256_min_epu8(from_zero, nine), from_zero);
      const __m256i parameter = _mm256_or_si256(digit, _mm256_cmpeq_epi8(v, separator));
      m.stops |= bits_of_avx2(stops_avx2<attention>(v)) << lane;
      if constexpr (attention == Attention::edition) {
        const __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 1));
        m.equal |= bits_of_avx2(_mm256_cmpeq_epi8(v, next)) << lane;
      }
      m.digits |= bits_of_avx2(digit) << lane;
      m.parameters |= bits_of_avx2(parameter) << lane;
    }
    store(masks, stride, word, m);
  }
}

bool processor_has_avx2() {
  __builtin_cpu_init();  // the choice may be made before the processor is looked at otherwise
  return __builtin_cpu_supports("avx2");
}

#endif

}  // namespace

ReadMasks::ClassifyWords ReadMasks::kernel(Attention attention, Classifier classifier) {
  // By classifier, then attention; null where this build has none.
  static constexpr std::array<std::array<ClassifyWords, 2>, 3> kernels = {{
      {classify_bytes<Attention::edition>, classify_bytes<Attention::faithful>},
#if defined(__SSE2__)
      {classify_sse2<Attention::edition>, classify_sse2<Attention::faithful>},
#else
      {nullptr, nullptr},
#endif
#if defined(RAVLIN_HAS_AVX2_CLASSIFIER)
      {classify_avx2<Attention::edition>, classify_avx2<Attention::faithful>},
#else
      {nullptr, nullptr},
#endif
  }};
  return kernels.at(static_cast<std::size_t>(classifier)).at(static_cast<std::size_t>(attention));
}

bool ReadMasks::runs_here(Classifier classifier) {
  if (kernel(Attention::edition, classifier) == nullptr) return false;
#if defined(RAVLIN_HAS_AVX2_CLASSIFIER)
  if (classifier == Classifier::avx2) return processor_has_avx2();
#endif
  return true;
}

Classifier ReadMasks::fastest() {
  static const Classifier chosen = [] {
    for (const Classifier classifier : {Classifier::avx2, Classifier::sse2}) {
      if (runs_here(classifier)) return classifier;
    }
    return Classifier::bytes;
  }();
  return chosen;
}

ReadMasks::ReadMasks(Attention attention, Classifier classifier)
    : attention_kind_(attention), classify_words_(kernel(attention, classifier)) {}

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
  classify_words_(bytes_, used_, storage_.data(), capacity_);
  // Nothing past the read's end needs a decision, and a byte equals its
  // next one only when that one is within the read; only the last word
  // reaches past it. (Digits past the end make no sequence: a sequence's
  // final byte must be within the read.)
  const std::size_t last = used_ - 1;
  const std::size_t in_last = size_ - last * bits;
  if (attention_kind_ == Attention::edition) {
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
