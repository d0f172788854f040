// The command's estimates on 1, 2, 4, 8 and all threads: a whole 10000-run
// percentage per iteration, and its speed-up over one thread as a counter
// (the one-thread time is measured first, in the same run). The machine
// may be shared: compare medians of repetitions, and note its load.
//
//   build/default/bench/parallel_bench --benchmark_repetitions=5
//       --benchmark_report_aggregates_only=true    (one line)

#include <benchmark/benchmark.h>

#include <chrono>
#include <map>

#include "parallel/estimates.h"
#include "parallel/thread_pool.h"

namespace {

using orvanta::parallel::ThreadPool;

// Seconds per percentage on one thread, by amounts, for the speed-up.
double one_thread_seconds(double initial_balance, double goal, double max_loss) {
  static std::map<double, double> measured;
  auto [at, added] = measured.try_emplace(initial_balance, 0.0);
  if (added) {
    ThreadPool pool(1);
    using Clock = std::chrono::steady_clock;
    double best = 1e300;
    for (int i = 0; i < 5; ++i) {
      const auto start = Clock::now();
      benchmark::DoNotOptimize(orvanta::parallel::success_percentage(
          pool, static_cast<std::uint64_t>(i), 0.1, initial_balance, goal, max_loss));
      const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
      if (seconds < best) best = seconds;
    }
    at->second = best;
  }
  return at->second;
}

// Arguments: threads (0: all cores), initial balance, goal, loss limit
// (base unit 0.1).
void BM_ParallelPercentage(benchmark::State& state) {
  const auto threads = static_cast<unsigned>(state.range(0));
  const auto initial_balance = static_cast<double>(state.range(1));
  const auto goal = static_cast<double>(state.range(2));
  const auto max_loss = static_cast<double>(state.range(3));
  const double alone = one_thread_seconds(initial_balance, goal, max_loss);
  ThreadPool pool(threads);
  std::uint64_t seed = 100;
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        orvanta::parallel::success_percentage(pool, seed++, 0.1, initial_balance, goal, max_loss));
  }
  const double each = std::chrono::duration<double>(Clock::now() - start).count() /
                      static_cast<double>(state.iterations());
  state.counters["threads"] = pool.threads();
  state.counters["speed_up"] = alone / each;
}
BENCHMARK(BM_ParallelPercentage)
    ->ArgsProduct({{1, 2, 4, 8, 0}, {1000}, {100}, {500}})
    ->Args({1, 100, 10, 50})
    ->Args({0, 100, 10, 50})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
