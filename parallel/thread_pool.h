// A fixed set of worker threads for the command's parallel work.
//
// for_each(count, task) calls task(i) once for every i below count, spread
// over the workers and the calling thread, and returns when every call has
// returned. Which thread runs which index is left to chance, so a task
// writes its result into its own slot and the caller combines the slots in
// index order: the answer never depends on the number of threads.

#ifndef ORVANTA_PARALLEL_THREAD_POOL_H_
#define ORVANTA_PARALLEL_THREAD_POOL_H_

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace orvanta::parallel {

// The number of threads of "all cores": std::thread::hardware_concurrency,
// or 1 where the platform does not tell.
unsigned all_cores();

class ThreadPool {
 public:
  // `threads` threads in all, the calling thread counted: threads - 1
  // workers, started by the first for_each that has more than one index,
  // so that a command whose work stays on one thread starts none. 0 means
  // all_cores().
  explicit ThreadPool(unsigned threads = 0);
  ~ThreadPool();

  ThreadPool(const ThreadPool&) = delete;
  ThreadPool& operator=(const ThreadPool&) = delete;

  unsigned threads() const { return threads_; }

  // Calls task(i) for i in [0, count). An exception thrown by a call stops
  // the calls not yet begun, and the one of the lowest index among those
  // thrown is rethrown here once the others have returned. Not reentrant:
  // a task must not call for_each of the same pool.
  void for_each(std::size_t count, const std::function<void(std::size_t)>& task);

 private:
  void work();
  void take_indices();

  unsigned threads_;
  std::vector<std::thread> workers_;  // none until needed
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  bool stopping_ = false;
  std::size_t generation_ = 0;  // one per for_each
  std::size_t busy_ = 0;        // workers inside the current for_each

  // The current for_each.
  const std::function<void(std::size_t)>* task_ = nullptr;
  std::size_t count_ = 0;
  std::size_t next_ = 0;  // under mutex_
  std::exception_ptr error_;
  std::size_t error_index_ = 0;
};

}  // namespace orvanta::parallel

#endif  // ORVANTA_PARALLEL_THREAD_POOL_H_
