#include "parallel/thread_pool.h"

#include <system_error>
#include <utility>

namespace orvanta::parallel {

unsigned all_cores() {
  const unsigned cores = std::thread::hardware_concurrency();
  return cores == 0 ? 1 : cores;
}

ThreadPool::ThreadPool(unsigned threads) : threads_(threads == 0 ? all_cores() : threads) {}

ThreadPool::~ThreadPool() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

void ThreadPool::for_each(std::size_t count, const std::function<void(std::size_t)>& task) {
  if (count == 0) return;
  {
    std::lock_guard lock(mutex_);
    task_ = &task;
    count_ = count;
    next_ = 0;
    error_ = nullptr;
    ++generation_;
  }
  if (count > 1) {
    if (workers_.empty() && threads_ > 1) {
      // A thread the system refuses leaves the work to those it gave.
      try {
        workers_.reserve(threads_ - 1);
        for (unsigned i = 1; i < threads_; ++i) workers_.emplace_back([this] { work(); });
      } catch (const std::system_error&) {
      }
    }
    wake_.notify_all();
  }
  take_indices();
  std::unique_lock lock(mutex_);
  done_.wait(lock, [this] { return busy_ == 0; });
  task_ = nullptr;
  count_ = 0;
  if (error_) std::rethrow_exception(std::exchange(error_, nullptr));
}

// Takes indices one at a time until none is left. The tasks of the
// command are whole runs or series, far longer than the lock.
void ThreadPool::take_indices() {
  std::unique_lock lock(mutex_);
  while (next_ < count_) {
    const std::size_t index = next_++;
    const auto* task = task_;
    lock.unlock();
    std::exception_ptr error;
    try {
      (*task)(index);
    } catch (...) {
      error = std::current_exception();
    }
    lock.lock();
    if (error && (!error_ || index < error_index_)) {
      error_ = error;
      error_index_ = index;
      next_ = count_;  // begin no more calls
    }
  }
}

void ThreadPool::work() {
  std::size_t seen = 0;
  std::unique_lock lock(mutex_);
  for (;;) {
    // A worker that wakes after the last index was taken goes back to sleep, so it never enters a
    // finished batch.
    wake_.wait(lock, [&] { return stopping_ || (generation_ != seen && next_ < count_); });
    if (stopping_) return;
    seen = generation_;
    ++busy_;
    lock.unlock();
    take_indices();
    lock.lock();
    if (--busy_ == 0) done_.notify_all();
  }
}

}  // namespace orvanta::parallel
