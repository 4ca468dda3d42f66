#include "frontend/job_pool.hpp"

#include <utility>

namespace ravlin::frontend {

JobPool::JobPool(std::size_t threads, std::vector<std::uint32_t> order, Work work)
    : order_(std::move(order)), work_(std::move(work)) {
  threads_.reserve(threads);
  for (std::size_t worker = 0; worker < threads; ++worker) {
    threads_.emplace_back([this, worker] { run_worker(worker); });
  }
}

void JobPool::run_worker(std::size_t worker) {
  for (;;) {
    const std::size_t next = next_job_.fetch_add(1, std::memory_order_relaxed);
    if (next >= order_.size()) return;
    work_(worker, order_[next]);
  }
}

void JobPool::wait() {
  for (std::jthread& thread : threads_) {
    if (thread.joinable()) thread.join();
  }
}

}  // namespace ravlin::frontend
