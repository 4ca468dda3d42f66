// Results handed from the worker threads to the main thread, which waits
// for them on a descriptor together with the signals.
#pragma once

#include <cstddef>
#include <mutex>
#include <utility>
#include <vector>

#include "frontend/file_result.hpp"

namespace ravlin::frontend {

class Completions {
 public:
  using Done = std::pair<std::size_t, FileResult>;  // job, result

  Completions();
  Completions(const Completions&) = delete;
  Completions& operator=(const Completions&) = delete;
  ~Completions();

  // From a worker: the job is done.
  void add(std::size_t job, FileResult result);
  // Readable while results wait.
  int fd() const { return fd_; }
  // From the main thread: the results added since the last call, in the
  // order they came. done is reused, so that nothing grows per call.
  void take(std::vector<Done>& done);

 private:
  int fd_;
  std::mutex mutex_;
  std::vector<Done> waiting_;
};

}  // namespace ravlin::frontend
