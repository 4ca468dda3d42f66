#include "converter/byte_sink.hpp"

#include <algorithm>

namespace ravlin::converter {

ByteSink::ByteSink(Drain& drain, std::size_t capacity)
    : drain_(drain),
      capacity_(std::max(capacity, command_room)),
      buffer_(std::make_unique_for_overwrite<std::uint8_t[]>(capacity_ + spare_room)) {}

void ByteSink::flush() {
  if (used_ == 0) return;
  drain_.drain({buffer_.get(), used_});
  used_ = 0;
}

void ByteSink::write_slow(const std::uint8_t* bytes, std::size_t count) {
  flush();
  if (count >= capacity_) {
    drain_.drain({bytes, count});
    return;
  }
  std::memcpy(buffer_.get(), bytes, count);
  used_ = count;
}

}  // namespace ravlin::converter
