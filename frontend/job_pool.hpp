// A fixed number of threads that share a list of jobs cut into batches:
// each thread takes the next batch of the list when it is done with one.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

namespace ravlin::frontend {

class JobPool {
 public:
  // work(worker, job) runs once for every job of order, in that order, on
  // one of up to `threads` threads; worker is that thread's number, from 0.
  using Work = std::function<void(std::size_t worker, std::size_t job)>;

  // Starts as many of the threads as the system lets it; see started().
  // batch_ends: where each batch of order ends, in increasing order, the
  // last one order's size (empty: each job a batch of its own); one
  // thread does the jobs of a batch one after the other.
  JobPool(std::size_t threads, std::vector<std::uint32_t> order,
          std::vector<std::uint32_t> batch_ends, Work work);
  // Each job a batch of its own.
  JobPool(std::size_t threads, std::vector<std::uint32_t> order, Work work);
  JobPool(const JobPool&) = delete;
  JobPool& operator=(const JobPool&) = delete;
  ~JobPool() = default;  // the threads are joined

  // The threads that could be started, numbered 0 to started() - 1.
  std::size_t started() const { return threads_.size(); }

  // Runs the next batch on the calling thread as worker `worker`, which no
  // started thread may be; false when no batch was left. For a pool that
  // could start no thread.
  bool work_one(std::size_t worker);

  // Waits until every job is done; runs them all on the calling thread, as
  // worker 0, when no thread could be started.
  void wait();

 private:
  void run_worker(std::size_t worker);

  const std::vector<std::uint32_t> order_;
  const std::vector<std::uint32_t> batch_ends_;
  const Work work_;
  std::atomic<std::size_t> next_batch_{0};
  std::vector<std::jthread> threads_;
};

}  // namespace ravlin::frontend
