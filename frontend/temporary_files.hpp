// BBS files are written under a hidden temporary name beside their final
// name and get that name only when complete. This keeps the temporaries in
// flight, one slot a worker, so that a signal can remove them all.
#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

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
  // after it. Called once, when a signal stops the program.
  void remove_all();

 private:
  std::mutex mutex_;
  bool closed_ = false;
  std::vector<std::string> paths_;  // per slot; empty when none is in flight
  unsigned long next_tag_ = 0;
};

}  // namespace ravlin::frontend
