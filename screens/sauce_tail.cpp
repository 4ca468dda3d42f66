/*
 * Keeps the last bytes of a file, in order, across take calls of any size, for ice_colours to test
 * once the last call is made.
 */
#include "screens/sauce_tail.hpp"

#include <algorithm>

namespace ravlin::screens {

void SauceTail::take(std::span<const std::uint8_t> bytes) {
  if (bytes.size() >= last_.size()) {
    std::copy(bytes.end() - static_cast<std::ptrdiff_t>(last_.size()), bytes.end(), last_.begin());
    size_ = last_.size();
    return;
  }
  // With room for 128 bytes, 100 held and 50 arriving, the newest 78 held move to the front.
  const std::size_t kept = std::min(size_, last_.size() - bytes.size());
  std::copy(last_.begin() + static_cast<std::ptrdiff_t>(size_ - kept),
            last_.begin() + static_cast<std::ptrdiff_t>(size_), last_.begin());
  std::copy(bytes.begin(), bytes.end(), last_.begin() + static_cast<std::ptrdiff_t>(kept));
  size_ = kept + bytes.size();
}

bool SauceTail::ice_colours() const {
  // A file shorter than a record cannot end in one.
  if (size_ < last_.size()) return false;
  const std::span<const std::uint8_t> record(last_);
  const std::string_view id = converter::sauce::record_id;
  return std::equal(id.begin(), id.end(), record.begin()) && (record[flags_at] & 0x01) != 0;
}

}  // namespace ravlin::screens
