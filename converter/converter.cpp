// Setting up a conversion, and cutting the bytes fed to it into reads: up
// to and including a line feed, at most one read's size, as a reader that
// takes the input one line at a time would. Under the lenient rules, a
// SAUCE record at the end of the input is cut off first.
#include "converter/converter.hpp"

#include <algorithm>
#include <cstring>
#include <utility>

#include "converter/input_codes.hpp"
#include "converter/sauce_record.hpp"

namespace ravlin::converter {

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

}  // namespace

Converter::Converter(const EditionProfile& profile, ByteSink& sink)
    : profile_(profile),
      read_size_(profile.read_limit - 1),  // the limit counts the terminator
      sink_(sink),
      pending_(std::make_unique_for_overwrite<std::uint8_t[]>(read_size_)) {
  if (profile_.lenient) sauce_ = std::make_unique<SauceCutter>();
}

bool Converter::feed(std::span<const std::uint8_t> bytes) {
  if (ended_) return false;
  if (bytes.empty()) return true;  // data() may be null, which memchr and memcpy must not see
  if (!profile_.lenient) return feed_reads(bytes);
  return sauce_->feed(bytes,
                      [this](std::span<const std::uint8_t> part) { return feed_reads(part); });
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
  if (profile_.lenient &&
      !sauce_->finish([this](std::span<const std::uint8_t> part) { return feed_reads(part); })) {
    return;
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

}  // namespace ravlin::converter
