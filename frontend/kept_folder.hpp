// One folder held open for the files that follow in it, so that a worker
// opens a folder again only when the next file is in another one.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

#include "system/file_descriptor.hpp"

namespace ravlin::frontend {

class KeptFolder {
 public:
  // Whether the folder kept is `below` under base (any key the caller
  // tells its bases apart by).
  bool holds(const void* base, std::string_view below) const {
    return fd_.is_open() && base == base_ && below == below_;
  }
  int fd() const { return fd_.get(); }
  // Tells this keeping of a folder from every other one in the process,
  // so that a copy of fd can be kept as long as the folder is: never 0.
  std::uint64_t serial() const { return serial_; }
  // Whether this run made the folder, which was empty then.
  bool made() const { return made_; }
  // Keeps fd as the folder below under base, closing the one kept before;
  // returns fd.
  int keep(const void* base, std::string_view below, system::FileDescriptor fd, bool made) {
    base_ = base;
    below_.assign(below);
    fd_ = std::move(fd);
    made_ = made;
    serial_ = next_serial_.fetch_add(1, std::memory_order_relaxed) + 1;
    return fd_.get();
  }
  void forget() { fd_.close(); }

 private:
  inline static std::atomic<std::uint64_t> next_serial_{0};
  const void* base_ = nullptr;
  std::string below_;
  system::FileDescriptor fd_;
  std::uint64_t serial_ = 0;
  bool made_ = false;
};

}  // namespace ravlin::frontend
