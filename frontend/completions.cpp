/*
 * Wraps a non-blocking eventfd as a wake-up flag: posts add up in its counter, and one read takes
 * them all.
 */
#include "frontend/completions.hpp"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <system_error>

#include "system/file_io.hpp"

namespace ravlin::frontend {

CompletionFd::CompletionFd() : fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
  if (!fd_.is_open()) throw std::system_error(errno, std::generic_category(), "eventfd");
}

void CompletionFd::post() const {
  const std::uint64_t one = 1;
  while (::write(fd_.get(), &one, sizeof one) < 0 && errno == EINTR) {
  }
}

void CompletionFd::clear() const {
  std::uint64_t count = 0;
  // With nothing posted, the non-blocking read fails at once instead of stalling the caller.
  system::read_some(fd_.get(), &count, sizeof count);
}

}  // namespace ravlin::frontend
