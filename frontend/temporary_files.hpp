// BBS files are written under a hidden temporary name beside their final
// name and get that name only when complete. Both are names in a folder
// held open, never paths, so that a folder replaced by a link meanwhile
// leads nowhere else. This keeps the temporaries in
// flight, one slot a worker, so that a signal can remove them all.
//
// No lock is held while a file is created or renamed, which would make the
// workers take turns at the file system. Instead each slot says when its
// worker is inside such a step (busy) and whether a temporary stands
// (live); remove_all() closes the registry first, then waits for each busy
// slot before it removes that slot's temporary.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "frontend/kept_folder.hpp"

namespace ravlin::frontend {

enum class Commit { done, exists, failed };

class TemporaryFiles {
 public:
  explicit TemporaryFiles(std::size_t slots);
  TemporaryFiles(const TemporaryFiles&) = delete;
  TemporaryFiles& operator=(const TemporaryFiles&) = delete;
  ~TemporaryFiles();

  // Creates a new empty file for final_name in folder, exclusively, with
  // the permissions a new file gets (0666 less the umask). Returns its
  // descriptor, or -1 with errno set; -1 with EINTR once remove_all() has
  // run. The slot keeps a descriptor of folder of its own.
  int create(std::size_t slot, int folder, std::string_view final_name);
  // The same in a folder kept: the slot's descriptor of it is made again
  // only when the folder kept is not the one of the slot's last temporary.
  int create(std::size_t slot, const KeptFolder& folder, std::string_view final_name);

  // Gives the slot's closed temporary its final name. Unless replace, an
  // existing file under final_name is left alone (Commit::exists); on
  // failure error is set. The temporary is removed when it was not
  // renamed; removal_error is the error number when that failed too, and
  // then the temporary stays, under name(slot).
  Commit commit(std::size_t slot, std::string_view final_name, bool replace, int& error,
                int& removal_error);

  // Removes the slot's temporary: 0, or the error number when it stays.
  int discard(std::size_t slot);

  // The name of the slot's last temporary, in its folder.
  const std::string& name(std::size_t slot) const { return slots_[slot].name; }

  // Removes every temporary in flight; nothing is created or committed
  // after it. Called once, from another thread than the workers', when a
  // signal stops the program.
  void remove_all();

 private:
  struct Slot {
    std::string name;               // written by its worker only while not live
    int folder = -1;                // the folder name is in; changed only while not live
    std::uint64_t kept_serial = 0;  // of the KeptFolder folder copies, or 0
    std::atomic<bool> busy{false};  // its worker is creating, renaming or removing
    std::atomic<bool> live{false};  // a temporary stands under path
  };

  // Marks the slot busy unless the registry is closed.
  bool enter(Slot& slot);
  // create() of folder, the KeptFolder of kept_serial or (0) any folder.
  int create_in(std::size_t slot, int folder, std::uint64_t kept_serial,
                std::string_view final_name);
  // Removes the live temporary of a busy slot: 0, or the error number.
  static int remove(Slot& slot);

  std::unique_ptr<Slot[]> slots_;
  std::size_t slot_count_;
  std::string process_id_;  // in every temporary's name, with a count
  std::atomic<bool> closed_{false};
  std::atomic<unsigned long> next_tag_{0};
};

}  // namespace ravlin::frontend
