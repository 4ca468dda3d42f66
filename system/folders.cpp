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

int open_step(int folder, const std::string& name, bool make) {
  const int fd = ::openat(folder, name.c_str(), folder_flags);
  if (fd >= 0 || errno != ENOENT || !make) return fd;
  if (::mkdirat(folder, name.c_str(), 0777) != 0 && errno != EEXIST) return -1;
  return ::openat(folder, name.c_str(), folder_flags);
}

}  // namespace

int open_folder_below(int base, std::string_view below, bool make) {
  FileDescriptor current(::openat(base, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  std::string name;
  while (current.is_open() && !below.empty()) {
    const std::size_t slash = below.find('/');
    name.assign(below.substr(0, slash));
    below = slash == std::string_view::npos ? std::string_view() : below.substr(slash + 1);
    if (name.empty() || name == ".") continue;
    const int next = open_step(current.get(), name, make);
    const int error = errno;
    current = FileDescriptor(next);
    if (next < 0) {
      errno = error;
      return -1;
    }
  }
  return current.release();
}

}  // namespace ravlin::system
