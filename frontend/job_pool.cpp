/*
 * Hands out batches through one atomic counter: the constructor starts threads that call
 * work_one() until no batch is left, and wait() joins them. A pool without threads does the same
 * work through work_one() on the calling thread. The job list and the batch ends are const, so the
 * threads read them without a lock.
 */
#include "frontend/job_pool.hpp"

#include <numeric>
#include <system_error>
#include <utility>

namespace ravlin::frontend {

namespace {

std::vector<std::uint32_t> one_job_each(std::size_t jobs) {
  std::vector<std::uint32_t> ends(jobs);
  std::iota(ends.begin(), ends.end(), std::uint32_t{1});
  return ends;
}

}  // namespace

JobPool::JobPool(std::size_t threads, std::vector<std::uint32_t> order,
                 std::vector<std::uint32_t> batch_ends, Work work)
    : order_(std::move(order)),
      batch_ends_(batch_ends.empty() ? one_job_each(order_.size()) : std::move(batch_ends)),
      work_(std::move(work)) {
  threads_.reserve(threads);
  for (std::size_t worker = 0; worker < threads; ++worker) {
    try {
      threads_.emplace_back([this, worker] { run_worker(worker); });
    } catch (const std::system_error&) {
      break;  // out of memory for stacks, or of threads: those started do the work
    }
  }
}

JobPool::JobPool(std::size_t threads, std::vector<std::uint32_t> order, Work work)
    : JobPool(threads, std::move(order), {}, std::move(work)) {}

bool JobPool::work_one(std::size_t worker) {
  // Each call gets a number of its own, so no batch runs twice; relaxed order is enough, as the
  // counter publishes no other data.
  const std::size_t batch = next_batch_.fetch_add(1, std::memory_order_relaxed);
  if (batch >= batch_ends_.size()) return false;
  const std::size_t end = batch_ends_[batch];
  // With batch_ends_ {3, 5}, batch 1 runs order_[3] and order_[4].
  for (std::size_t next = batch == 0 ? 0 : batch_ends_[batch - 1]; next < end; ++next) {
    work_(worker, order_[next]);
  }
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
