// Cutting the input into reads, and copying each read with runs of equal
// bytes compressed into repeat commands.
#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "converter.hpp"

namespace ravlin {

Converter::Converter(const EditionProfile& profile, ByteSink& sink)
    : profile_(profile),
      sink_(sink),
      pending_(std::make_unique_for_overwrite<std::uint8_t[]>(chunk_bytes())) {}

std::size_t complete_read(const std::uint8_t* bytes, std::size_t available, std::size_t limit) {
  const std::size_t look = std::min(available, limit);
  if (const void* lf = std::memchr(bytes, input::line_feed, look)) {
    return static_cast<std::size_t>(static_cast<const std::uint8_t*>(lf) - bytes) + 1;
  }
  return available >= limit ? limit : 0;
}

bool Converter::feed(std::span<const std::uint8_t> bytes) {
  if (ended_) return false;
  if (bytes.empty()) return true;  // data() may be null, which memchr and memcpy must not see
  const std::uint8_t* next = bytes.data();
  std::size_t left = bytes.size();

  if (pending_size_ > 0) {
    // Complete the read that the previous piece cut short.
    const std::size_t room = chunk_bytes() - pending_size_;
    std::size_t take = complete_read(next, left, room);
    const bool complete = take > 0;
    if (!complete) take = left;
    std::memcpy(pending_.get() + pending_size_, next, take);
    pending_size_ += take;
    next += take;
    left -= take;
    if (!complete) return true;
    const std::size_t size = std::exchange(pending_size_, 0);
    if (!convert_read({pending_.get(), size})) return false;
  }

  while (left > 0) {
    const std::size_t take = complete_read(next, left, chunk_bytes());
    if (take == 0) {
      std::memcpy(pending_.get(), next, left);
      pending_size_ = left;
      return true;
    }
    if (!convert_read({next, take})) return false;
    next += take;
    left -= take;
  }
  return true;
}

void Converter::finish() {
  if (ended_) return;
  if (pending_size_ > 0) {
    const std::size_t size = std::exchange(pending_size_, 0);
    convert_read({pending_.get(), size});
  } else {
    ++reads_;  // a reader that stopped at a line end tries once more and finds nothing
  }
}

bool Converter::convert_read(std::span<const std::uint8_t> chunk) {
  ++reads_;
  if (convert_chunk(chunk) == ChunkEnd::end_of_input) ended_ = true;
  return !ended_;
}

namespace {

// Bytes looked at past a position to tell whether a run starts there.
constexpr std::size_t run_tail = code::min_repeat - 1;

bool is_input_code(std::uint8_t b) {
  return b == input::end_of_read || b == input::end_of_input || b == input::escape;
}

// True when bytes[at] is an input code or the first of five equal bytes.
bool needs_attention(const std::uint8_t* bytes, std::size_t at, std::size_t size) {
  const std::uint8_t b = bytes[at];
  if (is_input_code(b)) return true;
  return at + code::min_repeat <= size && b == bytes[at + 1] && b == bytes[at + 2] &&
         b == bytes[at + 3] && b == bytes[at + 4];
}

#if defined(__SSE2__)
constexpr std::size_t lanes = 16;
static_assert(input::end_of_input == 0x1A && input::escape == 0x1B, "one compare finds both");

__m128i load(const std::uint8_t* at) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}

// Bit i set: at[i] is an input code.
unsigned input_code_mask(const std::uint8_t* at) {
  const __m128i b = load(at);
  const __m128i zero = _mm_cmpeq_epi8(b, _mm_setzero_si128());
  const __m128i sub_or_esc = _mm_cmpeq_epi8(_mm_or_si128(b, _mm_set1_epi8(1)), _mm_set1_epi8(0x1B));
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(zero, sub_or_esc)));
}

// Bit i set: at[i] needs attention. Reads at[0] to at[lanes + run_tail - 1].
unsigned attention_mask(const std::uint8_t* at) {
  const __m128i b0 = load(at);
  const __m128i e01 = _mm_cmpeq_epi8(b0, load(at + 1));
  const __m128i e12 = _mm_cmpeq_epi8(load(at + 1), load(at + 2));
  const __m128i e23 = _mm_cmpeq_epi8(load(at + 2), load(at + 3));
  const __m128i e34 = _mm_cmpeq_epi8(load(at + 3), load(at + 4));
  const __m128i run = _mm_and_si128(_mm_and_si128(e01, e12), _mm_and_si128(e23, e34));
  return static_cast<unsigned>(_mm_movemask_epi8(run)) | input_code_mask(at);
}

constexpr std::size_t window = lanes + run_tail;
#endif

// The last whole vector in which the scan found something: bit i of mask is
// set when position end - 16 + i needs attention. Events in colour art lie
// close together, so the next scan often starts inside it.
struct ScannedVector {
  std::size_t end = 0;
  unsigned mask = 0;
};

#if defined(__SSE2__)
// find_attention for chunks of at least one window. Near the end the last
// vectors overlap positions already cleared; their bits are shifted out.
std::size_t find_attention_vector(const std::uint8_t* bytes, std::size_t at, std::size_t size,
                                  ScannedVector& last) {
  if (at < last.end) {  // scanning only moves forward, so at >= last.end - lanes
    if (const unsigned rest = last.mask >> (at + lanes - last.end)) {
      return at + std::countr_zero(rest);
    }
    at = last.end;
  }
  for (; at + window <= size; at += lanes) {
    if (const unsigned mask = attention_mask(bytes + at)) {
      last = {at + lanes, mask};
      return at + std::countr_zero(mask);
    }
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
#endif

// End of the run of bytes equal to bytes[at]: the first position after at
// that holds another byte, or size.
std::size_t run_end(const std::uint8_t* bytes, std::size_t at, std::size_t size) {
  const std::uint8_t b = bytes[at];
  std::size_t end = at + 1;
#if defined(__SSE2__)
  const __m128i run = _mm_set1_epi8(static_cast<char>(b));
  for (; end + lanes <= size; end += lanes) {
    const auto same =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(load(bytes + end), run)));
    if (same != 0xFFFF) return end + std::countr_one(same);
  }
#endif
  while (end < size && bytes[end] == b) ++end;
  return end;
}

// First position from at on that needs attention, or size.
std::size_t find_attention(const std::uint8_t* bytes, std::size_t at, std::size_t size,
                           [[maybe_unused]] ScannedVector& last) {
#if defined(__SSE2__)
  if (size >= window) return find_attention_vector(bytes, at, size, last);
#endif
  while (at < size && !needs_attention(bytes, at, size)) ++at;
  return at;
}

// Copies literal bytes from chunk[from] up to the next byte that needs a
// decision of its own: a byte of the input namespace, or the first of five
// or more equal bytes. Returns its position (or the chunk's size).
std::size_t copy_literals(ByteSink& sink, std::span<const std::uint8_t> chunk, std::size_t from,
                          ScannedVector& last) {
  const std::size_t at = find_attention(chunk.data(), from, chunk.size(), last);
  const std::size_t count = at - from;
  // Colour art has an event every few bytes: one block store of which only
  // count bytes are kept costs less than a call to memcpy.
  constexpr std::size_t block = 16;
  if (count <= block && chunk.size() - from >= block && sink.has_room(block)) {
    std::memcpy(sink.end(), chunk.data() + from, block);
    sink.advance(count);
  } else {
    sink.write(chunk.data() + from, count);
  }
  return at;
}

}  // namespace

ChunkEnd Converter::convert_chunk(std::span<const std::uint8_t> chunk) {
  ScannedVector last;
  std::size_t at = 0;
  for (;;) {
    at = copy_literals(sink_, chunk, at, last);
    if (at >= chunk.size()) return ChunkEnd::finished;
    const std::uint8_t b = chunk[at];
    switch (b) {
      case input::end_of_read: return ChunkEnd::finished;
      case input::end_of_input: return ChunkEnd::end_of_input;
      case input::escape: at = parse_escape(chunk, at); break;
      default: {
        // copy_literals stopped at the start of a run of five or more.
        const std::size_t end = run_end(chunk.data(), at, chunk.size());
        write_repeat(sink_, b, end - at);
        at = end;
      }
    }
  }
}

}  // namespace ravlin
