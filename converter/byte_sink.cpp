#include "converter/byte_sink.hpp"

#include <algorithm>

namespace ravlin::converter {

namespace {

// What a sink in blocks keeps after a drain is less than a block, so a
// capacity of capacity_for_blocks() or more leaves room for any command
// that did not fit.
std::size_t usable_block(std::size_t block, std::size_t capacity) {
  return capacity >= ByteSink::capacity_for_blocks(block) ? block : 0;
}

}  // namespace

ByteSink::ByteSink(Drain& drain, std::size_t capacity, std::size_t block)
    : drain_(drain),
      capacity_(std::max(capacity, command_room)),
      block_(usable_block(block, capacity_)),
      buffer_(std::make_unique_for_overwrite<std::uint8_t[]>(capacity_ + spare_room)) {}

void ByteSink::flush() {
  if (used_ == 0) return;
  drain_.drain({buffer_.get(), used_});
  used_ = 0;
}

// The buffer is full or short of room for a command: a sink without a
// block size drains it whole; one with a block size drains its whole
// blocks, which leaves more than spare_room bytes of room.
void ByteSink::make_room() {
  if (block_ == 0 || used_ < block_) {
    flush();
    return;
  }
  const std::size_t whole = used_ - used_ % block_;
  drain_.drain({buffer_.get(), whole});
  used_ -= whole;
  std::memmove(buffer_.get(), buffer_.get() + whole, used_);
}

void ByteSink::write_slow(const std::uint8_t* bytes, std::size_t count) {
  if (block_ == 0) {
    flush();
    if (count >= capacity_) {
      drain_.drain({bytes, count});
      return;
    }
  }
  // Through the buffer, so that the drains stay in whole blocks.
  while (count > capacity_ - used_) {
    const std::size_t part = capacity_ - used_;
    std::memcpy(buffer_.get() + used_, bytes, part);
    used_ = capacity_;
    bytes += part;
    count -= part;
    make_room();
  }
  std::memcpy(buffer_.get() + used_, bytes, count);
  used_ += count;
}

}  // namespace ravlin::converter
