/*
 * Keeps at most one temporary file a slot: create() makes it, then commit() renames it to its
 * final name or discard() removes it. A slot's live flag says that its file is still there, and
 * busy that a call is at work on it. remove_all() closes the registry, waits for each busy slot
 * and unlinks what is live; from then on the other calls turn back at enter().
 */
#include "frontend/temporary_files.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <string>
#include <thread>

#include "frontend/output_naming.hpp"

namespace ravlin::frontend {

namespace {

constexpr int attempts = 100;

// One atomic step that never replaces an existing file. File systems
// without that kind of rename get a hard link and an unlink instead.
int rename_no_replace(int folder, const char* from, const char* to) {
  if (::renameat2(folder, from, folder, to, RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return -1;
  // linkat() fails with EEXIST when the name is taken, just as the rename does, so commit() can
  // tell that case either way.
  if (::linkat(folder, from, folder, to, 0) != 0) return -1;
  ::unlinkat(folder, from, 0);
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

// Closes the folders only; removing files is left to discard() and remove_all().
TemporaryFiles::~TemporaryFiles() {
  for (std::size_t i = 0; i < slot_count_; ++i) {
    if (slots_[i].folder >= 0) ::close(slots_[i].folder);
  }
}

int TemporaryFiles::create(std::size_t slot, int folder, std::string_view final_name) {
  // Serial 0 stands for a folder that is not kept, which is duplicated anew on each call.
  return create_in(slot, folder, 0, final_name);
}

int TemporaryFiles::create(std::size_t slot, const KeptFolder& folder,
                           std::string_view final_name) {
  return create_in(slot, folder.fd(), folder.serial(), final_name);
}

int TemporaryFiles::create_in(std::size_t slot_number, int folder, std::uint64_t kept_serial,
                              std::string_view final_name) {
  Slot& slot = slots_[slot_number];
  if (!enter(slot)) {
    errno = EINTR;
    return -1;
  }
  // The slot holds its own duplicate, so commit() and discard() do not depend on the caller's
  // descriptor staying open. Serials are compared because a descriptor number can be reused for
  // another folder. If duplicating fails, the serial goes back to 0, the loop below is skipped and
  // the caller gets -1.
  if (kept_serial == 0 || kept_serial != slot.kept_serial) {
    if (slot.folder >= 0) ::close(slot.folder);
    slot.folder = ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
    slot.kept_serial = slot.folder >= 0 ? kept_serial : 0;
  }
  int fd = -1;
  for (int attempt = 0; attempt < attempts && fd < 0 && slot.folder >= 0; ++attempt) {
    const std::string tag = process_id_ + "-" + std::to_string(next_tag_++);
    slot.name = temporary_name(final_name, tag, NAME_MAX);
    fd = ::openat(slot.folder, slot.name.c_str(),
                  O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0666);
    // Only a taken name is worth another try, with the next tag; any other error would come again.
    if (fd < 0 && errno != EEXIST) break;
  }
  const int error = errno;
  // live must be right before busy is cleared, because remove_all() reads it as soon as the slot
  // is no longer busy.
  slot.live.store(fd >= 0);
  slot.busy.store(false);
  errno = error;
  return fd;
}

// Called with the slot busy. A file already gone counts as removed; after any other error the slot
// stays live, so that a later discard() or remove_all() tries again.
int TemporaryFiles::remove(Slot& slot) {
  const int error = ::unlinkat(slot.folder, slot.name.c_str(), 0) == 0 ? 0 : errno;
  slot.live.store(error != 0 && error != ENOENT);
  return error == ENOENT ? 0 : error;
}

Commit TemporaryFiles::commit(std::size_t slot_number, std::string_view final_name, bool replace,
                              int& error, int& removal_error) {
  Slot& slot = slots_[slot_number];
  removal_error = 0;
  if (!enter(slot)) {
    error = EINTR;
    return Commit::failed;
  }
  const std::string final_text(final_name);
  const int result =
      replace ? ::renameat(slot.folder, slot.name.c_str(), slot.folder, final_text.c_str())
              : rename_no_replace(slot.folder, slot.name.c_str(), final_text.c_str());
  // Saved before remove() can overwrite errno.
  error = errno;
  if (result == 0) {
    slot.live.store(false);
  } else {
    removal_error = remove(slot);
  }
  slot.busy.store(false);
  if (result == 0) return Commit::done;
  return error == EEXIST ? Commit::exists : Commit::failed;
}

int TemporaryFiles::discard(std::size_t slot_number) {
  Slot& slot = slots_[slot_number];
  if (!enter(slot)) return 0;  // remove_all() takes care of it
  // After a successful commit() the slot is not live, so discarding it does nothing.
  const int error = slot.live.load() ? remove(slot) : 0;
  slot.busy.store(false);
  return error;
}

void TemporaryFiles::remove_all() {
  // Closing comes first: a worker that enters after its slot was checked then finds the registry
  // closed and makes no new file.
  closed_.store(true);
  for (std::size_t i = 0; i < slot_count_; ++i) {
    Slot& slot = slots_[i];
    while (slot.busy.load()) std::this_thread::yield();  // one system call at most
    if (slot.live.load()) ::unlinkat(slot.folder, slot.name.c_str(), 0);
  }
}

}  // namespace ravlin::frontend
