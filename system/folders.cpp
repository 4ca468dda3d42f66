/*
 * Makes folders by path, or walks down to one from an open base. The walk opens each name relative
 * to the descriptor of the folder before it and holds just that one step in current, so replacing
 * a folder already passed cannot redirect it. A failed walk leaves its reason in errno, while
 * make_folders returns it.
 */
#include "system/folders.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <system_error>

#include "system/file_descriptor.hpp"

namespace ravlin::system {

int make_folders(const std::string& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  return error.value();
}

namespace {

constexpr int folder_flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// made: whether the folder was made here.
int open_step(int folder, const std::string& name, bool make, bool& made) {
  made = false;
  const int fd = ::openat(folder, name.c_str(), folder_flags);
  if (fd >= 0 || errno != ENOENT || !make) return fd;
  // Another process may make it first: EEXIST is no failure, and made stays false.
  if (::mkdirat(folder, name.c_str(), 0777) == 0) {
    made = true;
  } else if (errno != EEXIST) {
    return -1;
  }
  return ::openat(folder, name.c_str(), folder_flags);
}

}  // namespace

int open_folder_below(int base, std::string_view below, bool make) {
  bool made = false;
  return open_folder_below(base, below, make, made);
}

int open_folder_below(int base, std::string_view below, bool make, bool& made) {
  made = false;
  FileDescriptor current;  // none while still at base
  std::string name;
  while (!below.empty()) {
    const std::size_t slash = below.find('/');
    name.assign(below.substr(0, slash));
    below = slash == std::string_view::npos ? std::string_view() : below.substr(slash + 1);
    if (name.empty() || name == ".") continue;
    const int next = open_step(current.is_open() ? current.get() : base, name, make, made);
    // Assigning to current closes the folder before, which may change errno.
    const int error = errno;
    current = FileDescriptor(next);
    if (next < 0) {
      errno = error;
      return -1;
    }
  }
  // No names to follow: a duplicate, so the caller can close it and keep base.
  if (!current.is_open()) return ::fcntl(base, F_DUPFD_CLOEXEC, 0);
  return current.release();
}

}  // namespace ravlin::system
