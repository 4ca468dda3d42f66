// Cutting the input into reads, and copying each read with runs of equal
// bytes compressed into repeat commands.
#include <algorithm>
#include <cstring>
#include <utility>

#include "converter.hpp"

namespace ravlin {

Converter::Converter(const EditionProfile& profile, ByteSink& sink)
    : profile_(profile),
      sink_(sink),
      pending_(std::make_unique_for_overwrite<std::uint8_t[]>(chunk_bytes())) {}

namespace {
// Length of the read that starts at bytes: up to and including the first
// line feed, at most limit bytes. Zero when the read is not complete yet.
std::size_t complete_read(const std::uint8_t* bytes, std::size_t available, std::size_t limit) {
  const std::size_t look = std::min(available, limit);
  if (const void* lf = std::memchr(bytes, input::line_feed, look)) {
    return static_cast<std::size_t>(static_cast<const std::uint8_t*>(lf) - bytes) + 1;
  }
  return available >= limit ? limit : 0;
}
}  // namespace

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

// Copies literal bytes from chunk[from] up to the next byte that needs a
// decision of its own: a byte of the input namespace, or the first of five
// or more equal bytes. Returns its position (or the chunk's size).
std::size_t Converter::copy_literals(std::span<const std::uint8_t> chunk, std::size_t from) {
  const std::uint8_t* bytes = chunk.data();
  const std::size_t size = chunk.size();
  std::size_t at = from;
  while (at < size) {
    const std::uint8_t b = bytes[at];
    if (b == input::end_of_read || b == input::end_of_input || b == input::escape) break;
    if (at + code::min_repeat <= size && b == bytes[at + 1] && b == bytes[at + 2] &&
        b == bytes[at + 3] && b == bytes[at + 4]) {
      break;
    }
    ++at;
  }
  sink_.write(bytes + from, at - from);
  return at;
}

ChunkEnd Converter::convert_chunk(std::span<const std::uint8_t> chunk) {
  std::size_t at = 0;
  for (;;) {
    at = copy_literals(chunk, at);
    if (at >= chunk.size()) return ChunkEnd::finished;
    const std::uint8_t b = chunk[at];
    switch (b) {
      case input::end_of_read: return ChunkEnd::finished;
      case input::end_of_input: return ChunkEnd::end_of_input;
      case input::escape: at = parse_escape(chunk, at); break;
      default: {
        // copy_literals stopped at the start of a run of five or more.
        std::size_t end = at + 1;
        while (end < chunk.size() && chunk[end] == b) ++end;
        write_repeat(sink_, b, end - at);
        at = end;
      }
    }
  }
}

}  // namespace ravlin
