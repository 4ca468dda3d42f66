#include "job_pool.hpp"

#include <utility>

namespace ravlin::frontend {

JobPool::JobPool(std::size_t threads, std::size_t job_count, Work work)
    : job_count_(job_count), work_(std::move(work)) {
  threads_.reserve(threads);
  for (std::size_t worker = 0; worker < threads; ++worker) {
    threads_.emplace_back([this, worker] { run_worker(worker); });
  }
}

void JobPool::run_worker(std::size_t worker) {
  for (;;) {
    const std::size_t job = next_job_.fetch_add(1, std::memory_order_relaxed);
    if (job >= job_count_) return;
    work_(worker, job);
  }
}

void JobPool::wait() {
  for (std::jthread& thread : threads_) {
    if (thread.joinable()) thread.join();
  }
}

}  // namespace ravlin::frontend
