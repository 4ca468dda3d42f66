// One folder held open for the files that follow in it, so that a worker
// opens a folder again only when the next file is in another one.
#pragma once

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
  // Keeps fd as the folder below under base, closing the one kept before;
  // returns fd.
  int keep(const void* base, std::string_view below, system::FileDescriptor fd) {
    base_ = base;
    below_.assign(below);
    fd_ = std::move(fd);
    return fd_.get();
  }
  void forget() { fd_.close(); }

 private:
  const void* base_ = nullptr;
  std::string below_;
  system::FileDescriptor fd_;
};

}  // namespace ravlin::frontend
