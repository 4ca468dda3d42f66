// Cuts a stream fed in pieces of any size into reads, as a reader that takes
// the input one line at a time would: up to and including a line feed, at
// most one read's size.
//
// Every read it passes on can be read for readable_past_end bytes past its
// end (those bytes are not the read's), so that a scan of the read may load
// whole vectors: a read within the last of the fed bytes is passed on from a
// copy of its own.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <utility>

#include "converter/input_codes.hpp"

namespace ravlin::converter {

class ReadCutter {
 public:
  static constexpr std::size_t readable_past_end = 64;

  explicit ReadCutter(std::size_t read_size)
      : read_size_(read_size),
        // Zeroed, so that what is read past a read's end is never
        // uninitialised memory.
        pending_(std::make_unique<std::uint8_t[]>(read_size + readable_past_end)) {}

  // The complete reads go on in order, to pass_reads(bytes, taken) several
  // at once or to pass(read) one at a time; either returns false to stop,
  // and feed then returns false too. pass_reads takes as many of the whole
  // reads at the start of bytes (readable for readable_past_end bytes past
  // their end) as it likes and sets taken to their size; pass takes the
  // others. A read cut short by the end of the bytes waits for the next.
  template <typename Pass, typename PassReads>
  bool feed(std::span<const std::uint8_t> bytes, Pass pass, PassReads pass_reads) {
    const std::uint8_t* next = bytes.data();
    std::size_t left = bytes.size();
    if (pending_size_ > 0) {
      std::size_t take = complete_read(next, left, read_size_ - pending_size_);
      const bool complete = take > 0;
      if (!complete) take = left;
      std::memcpy(pending_.get() + pending_size_, next, take);
      pending_size_ += take;
      next += take;
      left -= take;
      if (!complete) return true;
      const std::size_t size = std::exchange(pending_size_, 0);
      if (!pass(std::span<const std::uint8_t>(pending_.get(), size))) return false;
    }
    if (left > readable_past_end) {
      std::size_t taken = 0;
      const bool going_on =
          pass_reads(std::span<const std::uint8_t>(next, left - readable_past_end), taken);
      next += taken;
      left -= taken;
      if (!going_on) return false;
    }
    while (left > 0) {
      const std::size_t take = complete_read(next, left, read_size_);
      if (take == 0) {
        std::memcpy(pending_.get(), next, left);
        pending_size_ = left;
        return true;
      }
      if (!pass(readable_read(next, take, left))) return false;
      next += take;
      left -= take;
    }
    return true;
  }

  // The stream has ended: the last, unterminated read, when there is one.
  template <typename Pass>
  bool finish(Pass pass) {
    if (pending_size_ == 0) return true;
    const std::size_t size = std::exchange(pending_size_, 0);
    return pass(std::span<const std::uint8_t>(pending_.get(), size));
  }

  bool holds_read() const { return pending_size_ > 0; }

 private:
  // The read of size bytes at bytes, of the available left, where it can
  // be read for readable_past_end bytes more.
  std::span<const std::uint8_t> readable_read(const std::uint8_t* bytes, std::size_t size,
                                              std::size_t available) {
    if (available - size >= readable_past_end) return {bytes, size};
    std::memcpy(pending_.get(), bytes, size);
    return {pending_.get(), size};
  }

  // Length of the read that starts at bytes: up to and including the first
  // line feed, at most size bytes. Zero when the read is not complete yet.
  static std::size_t complete_read(const std::uint8_t* bytes, std::size_t available,
                                   std::size_t size) {
    const std::size_t look = std::min(available, size);
    if (const void* lf = std::memchr(bytes, input::line_feed, look)) {
      return static_cast<std::size_t>(static_cast<const std::uint8_t*>(lf) - bytes) + 1;
    }
    return available >= size ? size : 0;
  }

  std::size_t read_size_;
  std::unique_ptr<std::uint8_t[]> pending_;
  std::size_t pending_size_ = 0;
};

}  // namespace ravlin::converter
