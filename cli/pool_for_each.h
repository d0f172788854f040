// The thread pool as the computations of the estimates take one: a function
// that runs a task for each index.

#ifndef ORVANTA_CLI_POOL_FOR_EACH_H_
#define ORVANTA_CLI_POOL_FOR_EACH_H_

#include "parallel/thread_pool.h"
#include "strategy/estimation/exact_odds.h"

namespace orvanta::cli {

// The pool's for_each, for the computations that take one.
ForEachIndex pool_for_each(parallel::ThreadPool& pool);

}  // namespace orvanta::cli

#endif  // ORVANTA_CLI_POOL_FOR_EACH_H_
