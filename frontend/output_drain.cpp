/*
 * Counts each chunk of bytes and passes it to the terminal, if set, even when writing is off or
 * has failed.
 */
#include "frontend/output_drain.hpp"

#include "system/file_io.hpp"

namespace ravlin::frontend {

void OutputDrain::drain(std::span<const std::uint8_t> bytes) {
  bytes_ += bytes.size();
  if (screen_ != nullptr) screen_->feed(bytes);
  if (fd_ < 0 || error_ != 0) return;
  error_ = system::write_all(fd_, bytes.data(), bytes.size());
}

}  // namespace ravlin::frontend
