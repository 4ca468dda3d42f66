// A SAUCE record: the metadata that art editors append to a screen file,
// 128 bytes at its very end starting "SAUCE00", with a comment block of
// "COMNT" and 64 bytes a line right before it when the record counts any.
// It is not part of the screen.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string_view>

namespace ravlin::converter {

// Where the SAUCE record, with its comment block, at the end of bytes
// starts, or bytes.size() when they end in none.
std::size_t sauce_record_start(std::span<const std::uint8_t> bytes);

namespace sauce {
inline constexpr std::size_t record_size = 128;
inline constexpr std::size_t comment_lines_at = 104;  // one byte: the number of comment lines
inline constexpr std::size_t comment_line_size = 64;
inline constexpr std::string_view record_id = "SAUCE00";
inline constexpr std::string_view comment_id = "COMNT";
}  // namespace sauce

// The most bytes a record and its comment block take.
inline constexpr std::size_t most_sauce_bytes =
    sauce::record_size + sauce::comment_id.size() + 255 * sauce::comment_line_size;

// Passes the bytes of a stream on as they come, but for a SAUCE record at
// its end: the last most_sauce_bytes bytes are held back until the stream
// ends, and then passed on without the record.
class SauceCutter {
 public:
  SauceCutter() : held_(std::make_unique_for_overwrite<std::uint8_t[]>(most_sauce_bytes)) {}

  // pass(span) takes the bytes passed on, in order, and returns false to
  // stop; feed then returns false too.
  template <typename Pass>
  bool feed(std::span<const std::uint8_t> bytes, Pass pass) {
    const std::size_t total = size_ + bytes.size();
    if (total <= most_sauce_bytes) {
      if (!bytes.empty()) std::memcpy(held_.get() + size_, bytes.data(), bytes.size());
      size_ = total;
      return true;
    }
    const std::size_t release = total - most_sauce_bytes;
    const std::size_t from_held = std::min(release, size_);
    if (from_held > 0 && !pass(std::span<const std::uint8_t>(held_.get(), from_held))) {
      return false;
    }
    std::memmove(held_.get(), held_.get() + from_held, size_ - from_held);
    size_ -= from_held;
    const std::size_t from_bytes = release - from_held;
    if (from_bytes > 0 && !pass(bytes.first(from_bytes))) return false;
    const std::span<const std::uint8_t> kept = bytes.subspan(from_bytes);
    std::memcpy(held_.get() + size_, kept.data(), kept.size());
    size_ += kept.size();
    return true;
  }

  // The stream has ended: passes on what was held back, less a record.
  template <typename Pass>
  bool finish(Pass pass) {
    const std::span<const std::uint8_t> held(held_.get(), size_);
    const std::size_t screen = sauce_record_start(held);
    size_ = 0;
    return screen == 0 || pass(held.first(screen));
  }

 private:
  std::unique_ptr<std::uint8_t[]> held_;
  std::size_t size_ = 0;
};

}  // namespace ravlin::converter
