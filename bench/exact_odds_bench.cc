// The cost of the exact odds: one whole computation per iteration, with the
// run's state count, its series and the most memory the computation held,
// for a few loss limits to show how time and memory grow with it.
//
//   build/default/bench/exact_odds_bench

#include <benchmark/benchmark.h>

#include <functional>

#include "bench/peak_memory.h"
#include "parallel/thread_pool.h"
#include "strategy/estimation/exact_odds.h"

namespace {

using orvanta::bench::max_resident_bytes;

// Arguments: initial balance, goal, loss limit (base unit 0.1).
void BM_ExactOdds(benchmark::State& state) {
  const auto initial_balance = static_cast<double>(state.range(0));
  const auto goal = static_cast<double>(state.range(1));
  const auto max_loss = static_cast<double>(state.range(2));
  orvanta::ExactOdds odds{};
  for (auto _ : state) {
    odds = orvanta::exact_odds(0.1, initial_balance, goal, max_loss);
    benchmark::DoNotOptimize(odds.goal_probability);
  }
  const auto states = static_cast<double>(odds.states);
  state.counters["states"] = states;
  state.counters["series"] = static_cast<double>(odds.series);
  state.counters["peak_bytes"] =
      benchmark::Counter(static_cast<double>(odds.peak_bytes), benchmark::Counter::kDefaults,
                         benchmark::Counter::kIs1024);
  state.counters["max_rss"] = benchmark::Counter(
      max_resident_bytes(), benchmark::Counter::kDefaults, benchmark::Counter::kIs1024);
  // Seconds per state, shown with an SI prefix (n for nanoseconds).
  state.counters["time_per_state"] = benchmark::Counter(
      states, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ExactOdds)
    ->Args({100, 10, 50})
    ->Args({100, 10, 100})
    ->Args({100, 10, 200})
    ->Args({1000, 100, 250})
    ->Args({1000, 100, 500})
    ->Args({1000, 100, 1000})
    ->Args({1000, 100, 2000})
    ->Args({1000, 100, 4000})
    ->Args({1000, 50, 500})
    ->Args({1000, 200, 500})
    ->Args({1000, 400, 500})
    ->Unit(benchmark::kMillisecond);

// The series on the command's thread pool. Arguments: threads (0: all
// cores), initial balance, goal, loss limit (base unit 0.1).
void BM_ExactOddsOnThreads(benchmark::State& state) {
  orvanta::parallel::ThreadPool pool(static_cast<unsigned>(state.range(0)));
  orvanta::ExactOddsOptions options;
  options.for_each = [&](std::size_t count, const std::function<void(std::size_t)>& task) {
    pool.for_each(count, task);
  };
  orvanta::ExactOdds odds{};
  for (auto _ : state) {
    odds = orvanta::exact_odds(0.1, static_cast<double>(state.range(1)),
                               static_cast<double>(state.range(2)),
                               static_cast<double>(state.range(3)), options);
    benchmark::DoNotOptimize(odds.goal_probability);
  }
  state.counters["threads"] = pool.threads();
  state.counters["states"] = static_cast<double>(odds.states);
}
BENCHMARK(BM_ExactOddsOnThreads)
    ->ArgsProduct({{1, 2, 4, 8, 0}, {1000}, {100}, {500}})
    ->Args({0, 10000, 1000, 5000})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
