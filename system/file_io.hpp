// Reads and whole writes on file descriptors, retried when a signal
// interrupts them. Failures come back as error numbers.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace ravlin::system {

// The size of the programs' reads of a file, and of their writes of a BBS
// file but for its last: the kernel takes writes that start and end at
// multiples of 64 KiB fastest.
inline constexpr std::size_t file_block = std::size_t{128} * 1024;

// One read, retried when a signal interrupts it; otherwise what read(2)
// returns, errno set when that is -1.
ssize_t read_some(int fd, void* buffer, std::size_t size);

// Reads fd to its end, one block of buffer's size at a time, and hands
// each block to consume(std::span<const std::uint8_t>), which returns
// false to stop reading. 0 at the end or when consume stopped, or the
// error number of the read that failed. What consume throws goes through.
template <typename Consume>
int read_blocks(int fd, std::span<std::uint8_t> buffer, Consume&& consume) {
  for (;;) {
    const ssize_t got = read_some(fd, buffer.data(), buffer.size());
    if (got < 0) return errno;
    if (got == 0) return 0;
    if (!consume(std::span<const std::uint8_t>(buffer.data(), static_cast<std::size_t>(got)))) {
      return 0;
    }
  }
}

// Writes all of bytes, retrying short writes. 0, or the error number.
int write_all(int fd, const std::uint8_t* bytes, std::size_t size);

inline int write_all(int fd, std::string_view text) {
  return write_all(fd, reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

// Writes the texts one after the other, in one write when the system takes
// it whole. Allocates nothing, so that a message still gets out when
// memory has run out. 0, or the error number.
int write_all(int fd, std::span<const std::string_view> texts);

template <std::size_t count>
int write_all(int fd, const std::array<std::string_view, count>& texts) {
  return write_all(fd, std::span<const std::string_view>(texts));
}

// Whether two status records are of one file.
inline bool same_file(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace ravlin::system
