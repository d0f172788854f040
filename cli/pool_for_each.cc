/*
 * Wraps a pool's for_each by reference, so the pool must outlive the returned function.
 */
#include "cli/pool_for_each.h"

#include <cstddef>
#include <functional>

namespace orvanta::cli {

ForEachIndex pool_for_each(parallel::ThreadPool& pool) {
  return [&pool](std::size_t count, const std::function<void(std::size_t)>& task) {
    pool.for_each(count, task);
  };
}

}  // namespace orvanta::cli
