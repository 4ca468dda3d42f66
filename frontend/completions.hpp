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

// Which results make the descriptor readable.
enum class Wake {
  every_result,  // each one, until taken: for a main thread that tells each file at once
  last_result,   // only the last of the run, and from then on: for a main thread that
                 // takes the others on its own clock, so that no worker wakes it (two
                 // switches and three system calls) for every file
};

// Result is what a job ends in: a FileResult for convert, a picture's
// message for render.
template <class Result>
class Completions {
 public:
  using Done = std::pair<std::size_t, Result>;  // job, result

  // jobs: how many results the run ends with.
  Completions(std::size_t jobs, Wake wake) : jobs_(jobs), wake_(wake) {}

  // From a worker: the job is done.
  void add(std::size_t job, Result result) {
    bool last = false;
    {
      const std::lock_guard lock(mutex_);
      waiting_.emplace_back(job, std::move(result));
      last = ++added_ == jobs_;
    }
    if (last || wake_ == Wake::every_result) ready_.post();
  }
  // Readable as wake says.
  int fd() const { return ready_.fd(); }
  // From the main thread: the results added since the last call, in the
  // order they came. done is reused, so that nothing grows per call.
  void take(std::vector<Done>& done) {
    if (wake_ == Wake::every_result) ready_.clear();
    done.clear();
    const std::lock_guard lock(mutex_);
    done.swap(waiting_);
  }

 private:
  const std::size_t jobs_;
  const Wake wake_;
  CompletionFd ready_;
  std::mutex mutex_;
  std::vector<Done> waiting_;
  std::size_t added_ = 0;
};

}  // namespace ravlin::frontend
