// Where a conversion's BBS bytes go.
#pragma once

#include <cstdint>
#include <span>

#include "converter/converter.hpp"
#include "screens/bbs_terminal.hpp"

namespace ravlin::frontend {

// A file descriptor, or nowhere when the bytes are only counted; and a
// BBS terminal that draws them too, for --verify. Remembers the first
// write error; nothing is written after it.
class OutputDrain final : public converter::Drain {
 public:
  void start(int fd) {
    fd_ = fd;
    bytes_ = 0;
    error_ = 0;
  }
  void stop_writing() { fd_ = -1; }
  void also_draw(screens::BbsTerminal* screen) { screen_ = screen; }
  void drain(std::span<const std::uint8_t> bytes) override;
  std::uint64_t bytes() const { return bytes_; }
  int error() const { return error_; }

 private:
  int fd_ = -1;
  std::uint64_t bytes_ = 0;
  int error_ = 0;
  screens::BbsTerminal* screen_ = nullptr;
};

}  // namespace ravlin::frontend
