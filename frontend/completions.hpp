// Results handed from the worker threads to the main thread, which waits
// for them on a descriptor together with the signals.
#pragma once

#include <cstddef>
#include <mutex>
#include <utility>
#include <vector>

namespace ravlin::frontend {

// The descriptor the main thread waits on: readable once posted, until
// cleared.
class CompletionFd {
 public:
  CompletionFd();
  CompletionFd(const CompletionFd&) = delete;
  CompletionFd& operator=(const CompletionFd&) = delete;
  ~CompletionFd();

  int fd() const { return fd_; }
  void post() const;
  void clear() const;

 private:
  int fd_;
};

// Result is what a job ends in: a FileResult for convert, a picture's
// message for render.
template <class Result>
class Completions {
 public:
  using Done = std::pair<std::size_t, Result>;  // job, result

  // From a worker: the job is done.
  void add(std::size_t job, Result result) {
    {
      const std::lock_guard lock(mutex_);
      waiting_.emplace_back(job, std::move(result));
    }
    ready_.post();
  }
  // Readable while results wait.
  int fd() const { return ready_.fd(); }
  // From the main thread: the results added since the last call, in the
  // order they came. done is reused, so that nothing grows per call.
  void take(std::vector<Done>& done) {
    ready_.clear();
    done.clear();
    const std::lock_guard lock(mutex_);
    done.swap(waiting_);
  }

 private:
  CompletionFd ready_;
  std::mutex mutex_;
  std::vector<Done> waiting_;
};

}  // namespace ravlin::frontend
