#include "frontend/temporary_files.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <thread>

#include "frontend/output_naming.hpp"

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

TemporaryFiles::TemporaryFiles(std::size_t slots)
    : slots_(std::make_unique<Slot[]>(slots)),
      slot_count_(slots),
      process_id_(std::to_string(::getpid())) {}

// The store to busy and the load of closed_ here, and the store to closed_
// and the loads of busy in remove_all(), are sequentially consistent: either
// the worker sees the registry closed, or remove_all() sees it busy.
bool TemporaryFiles::enter(Slot& slot) {
  slot.busy.store(true);
  if (!closed_.load()) return true;
  slot.busy.store(false);
  return false;
}

int TemporaryFiles::create(std::size_t slot_number, const std::string& final_path) {
  Slot& slot = slots_[slot_number];
  if (!enter(slot)) {
    errno = EINTR;
    return -1;
  }
  int fd = -1;
  for (int attempt = 0; attempt < attempts && fd < 0; ++attempt) {
    const std::string tag = process_id_ + "-" + std::to_string(next_tag_++);
    slot.path.assign(folder_of(final_path));
    slot.path += temporary_name(file_name_of(final_path), tag, NAME_MAX);
    fd = ::open(slot.path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  const int error = errno;
  slot.live.store(fd >= 0);
  slot.busy.store(false);
  errno = error;
  return fd;
}

Commit TemporaryFiles::commit(std::size_t slot_number, const std::string& final_path, bool replace,
                              int& error) {
  Slot& slot = slots_[slot_number];
  if (!enter(slot)) {
    error = EINTR;
    return Commit::failed;
  }
  const int result = replace ? ::rename(slot.path.c_str(), final_path.c_str())
                             : rename_no_replace(slot.path, final_path);
  error = errno;
  if (result != 0) ::unlink(slot.path.c_str());
  slot.live.store(false);
  slot.busy.store(false);
  if (result == 0) return Commit::done;
  return error == EEXIST ? Commit::exists : Commit::failed;
}

void TemporaryFiles::discard(std::size_t slot_number) {
  Slot& slot = slots_[slot_number];
  if (!enter(slot)) return;  // remove_all() takes care of it
  if (slot.live.load()) ::unlink(slot.path.c_str());
  slot.live.store(false);
  slot.busy.store(false);
}

void TemporaryFiles::remove_all() {
  closed_.store(true);
  for (std::size_t i = 0; i < slot_count_; ++i) {
    Slot& slot = slots_[i];
    while (slot.busy.load()) std::this_thread::yield();  // one system call at most
    if (slot.live.load()) ::unlink(slot.path.c_str());
  }
}

}  // namespace ravlin::frontend
