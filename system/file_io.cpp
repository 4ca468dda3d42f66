/*
 * Each function repeats its system call until there is a result to report; an EINTR is simply
 * tried again. A read ends after one success, while the writes go on from where a short write
 * stopped. For several texts, a fixed array on the stack describes what is left, and written bytes
 * are dropped from its front.
 */
#include "system/file_io.hpp"

#include <sys/uio.h>
#include <unistd.h>

namespace ravlin::system {

namespace {

// The most texts one write_all of texts writes; the rest are left out.
constexpr std::size_t max_texts = 8;

// Drops the first count bytes from the front of pieces.
void skip_written(std::span<iovec>& pieces, std::size_t count) {
  // Whole pieces go first, empty ones too, then the next is cut: 8 bytes off pieces of 6 and 5
  // leave the last 3.
  while (!pieces.empty() && count >= pieces.front().iov_len) {
    count -= pieces.front().iov_len;
    pieces = pieces.subspan(1);
  }
  if (pieces.empty()) return;
  pieces.front().iov_base = static_cast<char*>(pieces.front().iov_base) + count;
  pieces.front().iov_len -= count;
}

}  // namespace

ssize_t read_some(int fd, void* buffer, std::size_t size) {
  for (;;) {
    const ssize_t got = ::read(fd, buffer, size);
    if (got >= 0 || errno != EINTR) return got;
  }
}

int write_all(int fd, const std::uint8_t* bytes, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, bytes, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    bytes += written;
    size -= static_cast<std::size_t>(written);
  }
  return 0;
}

int write_all(int fd, std::span<const std::string_view> texts) {
  std::array<iovec, max_texts> vectors{};
  std::size_t count = 0;
  for (const std::string_view text : texts) {
    if (count == vectors.size()) break;
    vectors[count++] = {const_cast<char*>(text.data()), text.size()};
  }
  std::span<iovec> left(vectors.data(), count);
  while (!left.empty()) {
    const ssize_t written = ::writev(fd, left.data(), static_cast<int>(left.size()));
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return errno;
    // No bytes and no error: stop rather than loop without progress.
    if (written == 0) return EIO;
    skip_written(left, static_cast<std::size_t>(written));
  }
  return 0;
}

}  // namespace ravlin::system
