// BBS files are written under a hidden temporary name beside their final
// name and get that name only when complete. This keeps the temporaries in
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
#include <memory>
#include <string>

namespace ravlin::frontend {

enum class Commit { done, exists, failed };

class TemporaryFiles {
 public:
  explicit TemporaryFiles(std::size_t slots);

  // Creates a new empty file for final_path in its folder, exclusively,
  // with the permissions a new file gets (0666 less the umask). Returns
  // its descriptor, or -1 with errno set; -1 with EINTR once remove_all()
  // has run.
  int create(std::size_t slot, const std::string& final_path);

  // Gives the slot's closed temporary its final name. Unless replace, an
  // existing file under final_path is left alone (Commit::exists). The
  // temporary is gone afterwards in every case; on failure error is set.
  Commit commit(std::size_t slot, const std::string& final_path, bool replace, int& error);

  // Removes the slot's temporary.
  void discard(std::size_t slot);

  // Removes every temporary in flight; nothing is created or committed
  // after it. Called once, from another thread than the workers', when a
  // signal stops the program.
  void remove_all();

 private:
  struct Slot {
    std::string path;               // written by its worker only while not live
    std::atomic<bool> busy{false};  // its worker is creating, renaming or removing
    std::atomic<bool> live{false};  // a temporary stands under path
  };

  // Marks the slot busy unless the registry is closed.
  bool enter(Slot& slot);

  std::unique_ptr<Slot[]> slots_;
  std::size_t slot_count_;
  std::string process_id_;  // in every temporary's name, with a count
  std::atomic<bool> closed_{false};
  std::atomic<unsigned long> next_tag_{0};
};

}  // namespace ravlin::frontend
