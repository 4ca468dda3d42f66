#include "frontend/completions.hpp"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <system_error>

#include "system/file_io.hpp"

namespace ravlin::frontend {

Completions::Completions() : fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
  if (fd_ < 0) throw std::system_error(errno, std::generic_category(), "eventfd");
}

Completions::~Completions() {
  ::close(fd_);
}

void Completions::add(std::size_t job, FileResult result) {
  {
    const std::lock_guard lock(mutex_);
    waiting_.emplace_back(job, std::move(result));
  }
  const std::uint64_t one = 1;
  while (::write(fd_, &one, sizeof one) < 0 && errno == EINTR) {
  }
}

void Completions::take(std::vector<Done>& done) {
  std::uint64_t count = 0;
  system::read_some(fd_, &count, sizeof count);
  done.clear();
  const std::lock_guard lock(mutex_);
  done.swap(waiting_);
}

}  // namespace ravlin::frontend
