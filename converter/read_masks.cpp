#include "converter/read_masks.hpp"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(RAVLIN_HAS_WIDE_LOOPS)
#include <immintrin.h>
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

// The bits of mask before position at; inlined into each instruction set's
// caller, the wide one counting with POPCNT rather than a call.
[[gnu::always_inline]] inline std::size_t bits_before(const std::uint64_t* mask, std::size_t at) {
  constexpr std::size_t bits = 64;
  std::size_t count = 0;
  for (std::size_t word = 0; word < at / bits; ++word) {
    count += static_cast<std::size_t>(std::popcount(mask[word]));
  }
  if (at % bits != 0) {
    count += static_cast<std::size_t>(std::popcount(mask[at / bits] & low_bits(at % bits)));
  }
  return count;
}

std::size_t bits_before_baseline(const std::uint64_t* mask, std::size_t at) {
  return bits_before(mask, at);
}

RAVLIN_WIDE_LOOP std::size_t bits_before_wide(const std::uint64_t* mask, std::size_t at) {
  return bits_before(mask, at);
}

}  // namespace

void ReadMasks::take(std::span<const std::uint8_t> bytes) {
  bytes_ = bytes.data();
  size_ = bytes.size();
  used_ = (size_ + bits - 1) / bits;
  if (capacity_ < used_ + padding) {
    capacity_ = used_ + padding;
    constexpr std::size_t masks = 5;  // attention, digits, parameters, equal, line feeds
    storage_.assign(masks * capacity_, 0);
    attention_ = storage_.data();
    digits_ = attention_ + capacity_;
    parameters_ = digits_ + capacity_;
    equal_ = parameters_ + capacity_;
    line_feeds_ = equal_ + capacity_;
  }
}

void ReadMasks::classify(std::span<const std::uint8_t> read) {
  take(read);
  if (used_ == 0) {
    mark_end();
    return;
  }
  if (attention_kind_ == Attention::faithful) {
    classify_words<Attention::faithful>();
  } else {
    classify_words<Attention::edition>();
  }
  cut_at(size_);
}

std::size_t ReadMasks::classify_reads(std::span<const std::uint8_t> bytes, std::size_t read_size) {
  take(bytes);
  if (used_ == 0) return 0;
  classify_words<Attention::edition>();
  line_feeds_[used_ - 1] &= low_bits(size_ - (used_ - 1) * bits);
  const std::size_t size = whole_reads(read_size);
  if (size == 0) return 0;
  // Each line feed ends a read, and no run goes on into the next: a run of
  // line feeds is so many reads.
  for (std::size_t word = 0; word < used_; ++word) equal_[word] &= ~line_feeds_[word];
  cut_at(size);
  return size;
}

// Within a word the line feeds are closer than read_size (at least
// least_read_size), so only the first line feed of each word can end a read
// that is too long; the read it would end is cut by its size first.
// Otherwise the reads end at the last line feed, or at one cut by its size
// after it.
std::size_t ReadMasks::whole_reads(std::size_t read_size) const {
  // Without a jump on whether a word holds line feeds, which art mixes
  // too finely to guess: the counts of zeros are taken of words that hold
  // a bit either way.
  constexpr std::uint64_t top_bit = std::uint64_t{1} << (bits - 1);
  std::size_t start = 0;  // of the read after the last line feed so far
  for (std::size_t word = 0; word < used_; ++word) {
    const std::uint64_t feeds = line_feeds_[word];
    const auto any = static_cast<std::size_t>(feeds != 0);
    const std::size_t first =
        word * bits + static_cast<std::size_t>(std::countr_zero(feeds | top_bit)) + 1;
    const auto too_long = static_cast<std::size_t>(first - start > read_size);
    if ((any & too_long) != 0) return start + read_size;
    const std::size_t after_last =
        word * bits + bits - static_cast<std::size_t>(std::countl_zero(feeds | 1));
    start ^= (after_last ^ start) & (std::size_t{0} - any);
  }
  return size_ - start >= read_size ? start + read_size : start;
}

std::size_t ReadMasks::line_feeds_before(std::size_t at) const {
  return wide_ ? bits_before_wide(line_feeds_, at) : bits_before_baseline(line_feeds_, at);
}

// The masks end at size: nothing past it needs a decision, and a byte
// equals its next one only when that one is within them; only the last word
// reaches past it. (Digits past the end make no sequence: a sequence's
// final byte must be within the read.)
void ReadMasks::cut_at(std::size_t size) {
  size_ = size;
  used_ = (size + bits - 1) / bits;
  const std::size_t last = used_ - 1;
  const std::size_t in_last = size_ - last * bits;
  if (attention_kind_ == Attention::edition) {
    equal_[last] &= low_bits(in_last - 1);
    line_feeds_[last] &= low_bits(in_last);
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

template <Attention attention>
void ReadMasks::store_word(std::size_t word, const WordMasks& masks) {
  attention_[word] = masks.attention;
  digits_[word] = masks.digits;
  parameters_[word] = masks.parameters;
  if constexpr (attention == Attention::edition) {
    equal_[word] = masks.equal;
    line_feeds_[word] = masks.line_feeds;
  }
}

// The words are classified 16 bytes at a time (SSE2), a byte at a time
// where SSE2 is missing, or 32 bytes at a time (AVX2, below). The SSE2 and
// AVX2 loops do the same on vectors of two sizes and are written apart: an
// AVX2 instruction may appear only in a function built for it, so a loop
// shared by both would be built for the baseline and could not use them.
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
void ReadMasks::classify_words_baseline() {
  constexpr std::size_t lanes = 16;
  const __m128i digit_zero = _mm_set1_epi8('0');
  const __m128i nine = _mm_set1_epi8(9);
  const __m128i separator = _mm_set1_epi8(static_cast<char>(plain::separator));
  const __m128i line_feed = _mm_set1_epi8(static_cast<char>(input::line_feed));
  const auto mask = [](__m128i m) {
    return static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm_movemask_epi8(m)));
  };
  for (std::size_t word = 0; word < used_; ++word) {
    WordMasks m;
    for (std::size_t lane = 0; lane < bits; lane += lanes) {
      const std::uint8_t* const p = bytes_ + word * bits + lane;
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      const __m128i from_zero = _mm_sub_epi8(v, digit_zero);
      const __m128i digit = _mm_cmpeq_epi8(_mm_min_epu8(from_zero, nine), from_zero);
      const __m128i parameter = _mm_or_si128(digit, _mm_cmpeq_epi8(v, separator));
      m.attention |= mask(stops<attention>(v)) << lane;
      if constexpr (attention == Attention::edition) {
        const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1));
        m.equal |= mask(_mm_cmpeq_epi8(v, next)) << lane;
        m.line_feeds |= mask(_mm_cmpeq_epi8(v, line_feed)) << lane;
      }
      m.digits |= mask(digit) << lane;
      m.parameters |= mask(parameter) << lane;
    }
    store_word<attention>(word, m);
  }
}

#else

template <Attention attention>
void ReadMasks::classify_words_baseline() {
  for (std::size_t word = 0; word < used_; ++word) {
    WordMasks m;
    for (std::size_t bit = 0; bit < bits; ++bit) {
      const std::uint8_t* const p = bytes_ + word * bits + bit;
      const std::uint64_t at = std::uint64_t{1} << bit;
      const bool stop =
          attention == Attention::edition ? is_input_code(p[0]) : is_faithful_stop(p[0]);
      if (stop) m.attention |= at;
      if (attention == Attention::edition && p[0] == p[1]) m.equal |= at;
      if (attention == Attention::edition && p[0] == input::line_feed) m.line_feeds |= at;
      if (plain::is_digit(p[0])) m.digits |= at;
      if (plain::is_digit(p[0]) || p[0] == plain::separator) m.parameters |= at;
    }
    store_word<attention>(word, m);
  }
}

#endif

#if defined(RAVLIN_HAS_WIDE_LOOPS)

namespace {

// The same as stops() for the 32 bytes of v.
template <Attention attention>
RAVLIN_WIDE_LOOP __m256i wide_stops(__m256i v) {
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

RAVLIN_WIDE_LOOP std::uint64_t wide_bits(__m256i byte_mask) {
  return static_cast<std::uint32_t>(_mm256_movemask_epi8(byte_mask));
}

}  // namespace

// The same masks as classify_words_baseline(), 32 bytes at a time.
template <Attention attention>
RAVLIN_WIDE_LOOP void ReadMasks::classify_words_wide() {
  constexpr std::size_t lanes = 32;
  const __m256i digit_zero = _mm256_set1_epi8('0');
  const __m256i nine = _mm256_set1_epi8(9);
  const __m256i separator = _mm256_set1_epi8(static_cast<char>(plain::separator));
  const __m256i line_feed = _mm256_set1_epi8(static_cast<char>(input::line_feed));
  for (std::size_t word = 0; word < used_; ++word) {
    WordMasks m;
    for (std::size_t lane = 0; lane < bits; lane += lanes) {
      const std::uint8_t* const p = bytes_ + word * bits + lane;
      const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
      const __m256i from_zero = _mm256_sub_epi8(v, digit_zero);
      const __m256i digit = _mm256_cmpeq_epi8(_mm256_min_epu8(from_zero, nine), from_zero);
      const __m256i parameter = _mm256_or_si256(digit, _mm256_cmpeq_epi8(v, separator));
      m.attention |= wide_bits(wide_stops<attention>(v)) << lane;
      if constexpr (attention == Attention::edition) {
        const __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 1));
        m.equal |= wide_bits(_mm256_cmpeq_epi8(v, next)) << lane;
        m.line_feeds |= wide_bits(_mm256_cmpeq_epi8(v, line_feed)) << lane;
      }
      m.digits |= wide_bits(digit) << lane;
      m.parameters |= wide_bits(parameter) << lane;
    }
    store_word<attention>(word, m);
  }
}

#else

template <Attention attention>
void ReadMasks::classify_words_wide() {
  classify_words_baseline<attention>();
}

#endif

template <Attention attention>
void ReadMasks::classify_words() {
  if (wide_) {
    classify_words_wide<attention>();
  } else {
    classify_words_baseline<attention>();
  }
}

// A run starts where a byte equals the next one and so do the three after
// it. None starts among the last four bytes of a read: equal_ is clear at
// the last byte and after it within the last word (the word after that may
// hold anything), and at each line feed of reads in a row.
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
