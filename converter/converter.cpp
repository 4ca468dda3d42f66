// Setting up a conversion, and cutting the bytes fed to it into reads: up
// to and including a line feed, at most one read's size, as a reader that
// takes the input one line at a time would. Under the lenient rules, a
// SAUCE record at the end of the input is cut off first.
#include "converter.hpp"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <utility>

#include "input_codes.hpp"

namespace ravlin {

namespace {

// Length of the read that starts at bytes: up to and including the first
// line feed, at most size bytes. Zero when the read is not complete yet.
std::size_t complete_read(const std::uint8_t* bytes, std::size_t available, std::size_t size) {
  const std::size_t look = std::min(available, size);
  if (const void* lf = std::memchr(bytes, input::line_feed, look)) {
    return static_cast<std::size_t>(static_cast<const std::uint8_t*>(lf) - bytes) + 1;
  }
  return available >= size ? size : 0;
}

// A SAUCE record: 128 bytes at the very end, starting "SAUCE00", with the
// number of comment lines at offset 104. When there are any, a comment
// block of "COMNT" and 64 bytes a line stands right before it.
constexpr std::size_t sauce_size = 128;
constexpr std::size_t sauce_comment_lines = 104;
constexpr std::size_t comment_line_size = 64;
constexpr std::string_view sauce_id = "SAUCE00";
constexpr std::string_view comment_id = "COMNT";
constexpr std::size_t most_sauce_bytes = sauce_size + comment_id.size() + 255 * comment_line_size;

bool starts_with(std::span<const std::uint8_t> bytes, std::string_view text) {
  return bytes.size() >= text.size() && std::equal(text.begin(), text.end(), bytes.begin());
}

// Where the SAUCE record (and its comment block) at the end of tail starts,
// or tail's size when it has none.
std::size_t sauce_start(std::span<const std::uint8_t> tail) {
  if (tail.size() < sauce_size) return tail.size();
  const std::size_t record = tail.size() - sauce_size;
  if (!starts_with(tail.subspan(record), sauce_id)) return tail.size();
  const std::size_t comments =
      comment_id.size() + comment_line_size * tail[record + sauce_comment_lines];
  if (tail[record + sauce_comment_lines] != 0 && record >= comments &&
      starts_with(tail.subspan(record - comments), comment_id)) {
    return record - comments;
  }
  return record;
}

}  // namespace

Converter::Converter(const EditionProfile& profile, ByteSink& sink)
    : profile_(profile),
      read_size_(profile.read_limit - 1),  // the limit counts the terminator
      sink_(sink),
      pending_(std::make_unique_for_overwrite<std::uint8_t[]>(read_size_)) {
  if (profile_.lenient) tail_ = std::make_unique_for_overwrite<std::uint8_t[]>(most_sauce_bytes);
}

bool Converter::feed(std::span<const std::uint8_t> bytes) {
  if (ended_) return false;
  if (bytes.empty()) return true;  // data() may be null, which memchr and memcpy must not see
  return profile_.lenient ? feed_holding_tail(bytes) : feed_reads(bytes);
}

// Keeps the last most_sauce_bytes bytes fed back and passes on the rest.
bool Converter::feed_holding_tail(std::span<const std::uint8_t> bytes) {
  const std::size_t total = tail_size_ + bytes.size();
  if (total <= most_sauce_bytes) {
    std::memcpy(tail_.get() + tail_size_, bytes.data(), bytes.size());
    tail_size_ = total;
    return true;
  }
  const std::size_t release = total - most_sauce_bytes;
  const std::size_t from_tail = std::min(release, tail_size_);
  if (from_tail > 0 && !feed_reads({tail_.get(), from_tail})) return false;
  std::memmove(tail_.get(), tail_.get() + from_tail, tail_size_ - from_tail);
  tail_size_ -= from_tail;
  const std::size_t from_bytes = release - from_tail;
  if (from_bytes > 0 && !feed_reads(bytes.first(from_bytes))) return false;
  const std::span<const std::uint8_t> kept = bytes.subspan(from_bytes);
  std::memcpy(tail_.get() + tail_size_, kept.data(), kept.size());
  tail_size_ += kept.size();
  return true;
}

bool Converter::feed_reads(std::span<const std::uint8_t> bytes) {
  const std::uint8_t* next = bytes.data();
  std::size_t left = bytes.size();

  if (pending_size_ > 0) {
    // Complete the read that the previous piece cut short.
    std::size_t take = complete_read(next, left, read_size_ - pending_size_);
    const bool complete = take > 0;
    if (!complete) take = left;
    std::memcpy(pending_.get() + pending_size_, next, take);
    pending_size_ += take;
    next += take;
    left -= take;
    if (!complete) return true;
    const std::size_t size = std::exchange(pending_size_, 0);
    if (!take_read({pending_.get(), size})) return false;
  }

  while (left > 0) {
    const std::size_t take = complete_read(next, left, read_size_);
    if (take == 0) {
      std::memcpy(pending_.get(), next, left);
      pending_size_ = left;
      return true;
    }
    if (!take_read({next, take})) return false;
    next += take;
    left -= take;
  }
  return true;
}

void Converter::finish() {
  if (ended_) return;
  if (profile_.lenient) {
    const std::span<const std::uint8_t> tail(tail_.get(), tail_size_);
    const std::size_t screen = sauce_start(tail);
    tail_size_ = 0;
    if (screen > 0 && !feed_reads(tail.first(screen))) return;
  }
  finish_reads();
}

void Converter::finish_reads() {
  if (pending_size_ > 0) {
    const std::size_t size = std::exchange(pending_size_, 0);
    if (!take_read({pending_.get(), size})) return;
  } else {
    ++reads_;  // a reader that stopped at a line end tries once more and finds nothing
  }
  if (sequence_.phase == Sequence::Phase::parameters) {
    drop_sequence({}, 0, DropReason::cut_off);
  }
  sequence_.phase = Sequence::Phase::none;
}

bool Converter::take_read(std::span<const std::uint8_t> read) {
  ++reads_;
  if (convert_chunk(read) == ReadEnd::end_of_input) ended_ = true;
  return !ended_;
}

}  // namespace ravlin
