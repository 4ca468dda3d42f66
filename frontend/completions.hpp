// Results handed from the worker threads to the main thread, which waits
// for them on a descriptor together with the signals.
#pragma once

#include <cstddef>
#include <mutex>
#include <utility>
#include <vector>

#include "system/file_descriptor.hpp"

namespace ravlin::frontend {

// The descriptor the main thread waits on: readable once posted, until
// cleared.
class CompletionFd {
 public:
  CompletionFd();

  int fd() const { return fd_.get(); }
  void post() const;
  void clear() const;

 private:
  system::FileDescriptor fd_;
};

// Result is what a job ends in: a FileResult for convert, a picture's
// message for render.
template <class Result>
class Completions {
 public:
  using Done = std::pair<std::size_t, Result>;  // job, result

  // jobs: how many results the run ends with. The descriptor becomes
  // readable once wake_at results wait, and when the last one is added: a
  // main thread that takes them on its own clock too needs no wake-up (two
  // switches and three system calls) for every file, and what waits for it
  // stays small.
  Completions(std::size_t jobs, std::size_t wake_at) : jobs_(jobs), wake_at_(wake_at) {}

  // From a worker: the job is done.
  void add(std::size_t job, Result result) {
    bool wake = false;
    {
      const std::lock_guard lock(mutex_);
      waiting_.emplace_back(job, std::move(result));
      ++added_;
      wake = waiting_.size() == wake_at_ || added_ == jobs_;
    }
    if (wake) ready_.post();
  }
  int fd() const { return ready_.fd(); }
  // From the main thread: the results added since the last call, in the
  // order they came. done is reused, so that nothing grows per call.
  void take(std::vector<Done>& done) {
    // Before the results are taken, so that one added after them wakes again.
    ready_.clear();
    done.clear();
    const std::lock_guard lock(mutex_);
    done.swap(waiting_);
  }

 private:
  const std::size_t jobs_;
  const std::size_t wake_at_;
  CompletionFd ready_;
  std::mutex mutex_;
  std::vector<Done> waiting_;
  std::size_t added_ = 0;
};

}  // namespace ravlin::frontend
