#include "temporary_files.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>

#include "output_naming.hpp"

namespace ravlin::frontend {

namespace {

constexpr int attempts = 100;

// One atomic step that never replaces an existing file. File systems
// without that kind of rename get a hard link and an unlink instead.
int rename_no_replace(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return -1;
  if (::link(from.c_str(), to.c_str()) != 0) return -1;
  ::unlink(from.c_str());
  return 0;
}

}  // namespace

TemporaryFiles::TemporaryFiles(std::size_t slots) : paths_(slots) {}

int TemporaryFiles::create(std::size_t slot, const std::string& final_path) {
  const std::lock_guard lock(mutex_);
  if (closed_) {
    errno = EINTR;
    return -1;
  }
  std::string& path = paths_[slot];
  for (int attempt = 0; attempt < attempts; ++attempt) {
    const std::string tag = std::to_string(::getpid()) + "-" + std::to_string(next_tag_++);
    path.assign(folder_of(final_path));
    path += temporary_name(file_name_of(final_path), tag, NAME_MAX);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd >= 0) return fd;
    if (errno != EEXIST) break;
  }
  path.clear();
  return -1;
}

Commit TemporaryFiles::commit(std::size_t slot, const std::string& final_path, bool replace,
                              int& error) {
  const std::lock_guard lock(mutex_);
  std::string& path = paths_[slot];
  if (closed_) {
    error = EINTR;
    return Commit::failed;
  }
  const int result = replace ? ::rename(path.c_str(), final_path.c_str())
                             : rename_no_replace(path, final_path);
  error = errno;
  if (result != 0) ::unlink(path.c_str());
  path.clear();
  if (result == 0) return Commit::done;
  return error == EEXIST ? Commit::exists : Commit::failed;
}

void TemporaryFiles::discard(std::size_t slot) {
  const std::lock_guard lock(mutex_);
  std::string& path = paths_[slot];
  if (!path.empty()) ::unlink(path.c_str());
  path.clear();
}

void TemporaryFiles::remove_all() {
  mutex_.lock();  // held until the process ends: no worker creates or commits another
  closed_ = true;
  for (const std::string& path : paths_) {
    if (!path.empty()) ::unlink(path.c_str());
  }
}

}  // namespace ravlin::frontend
