#include "frontend/job_pool.hpp"

#include <system_error>
#include <utility>

namespace ravlin::frontend {

JobPool::JobPool(std::size_t threads, std::vector<std::uint32_t> order, Work work)
    : order_(std::move(order)), work_(std::move(work)) {
  threads_.reserve(threads);
  for (std::size_t worker = 0; worker < threads; ++worker) {
    try {
      threads_.emplace_back([this, worker] { run_worker(worker); });
    } catch (const std::system_error&) {
      break;  // out of memory for stacks, or of threads: those started do the work
    }
  }
}

bool JobPool::work_one(std::size_t worker) {
  const std::size_t next = next_job_.fetch_add(1, std::memory_order_relaxed);
  if (next >= order_.size()) return false;
  work_(worker, order_[next]);
  return true;
}

void JobPool::run_worker(std::size_t worker) {
  while (work_one(worker)) {
  }
}

void JobPool::wait() {
  if (threads_.empty()) {
    while (work_one(0)) {
    }
  }
  for (std::jthread& thread : threads_) {
    if (thread.joinable()) thread.join();
  }
}

}  // namespace ravlin::frontend
