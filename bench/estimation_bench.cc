// The cost of the estimates: a whole 10000-run percentage per iteration,
// reported also as time per simulated spin.
//
//   build/default/bench/estimation_bench

#include <benchmark/benchmark.h>

#include <cstdint>

#include "simhost/wheel.h"
#include "strategy/estimation/success_percentage.h"
#include "strategy/rules/money.h"

namespace {

using orvanta::simhost::CountingSpins;
using orvanta::simhost::SeededWheel;

// Arguments: initial balance, goal, loss limit (base unit 0.1).
void BM_SuccessPercentage(benchmark::State& state) {
  const auto initial_balance = static_cast<double>(state.range(0));
  const auto goal = static_cast<double>(state.range(1));
  const auto max_loss = static_cast<double>(state.range(2));
  SeededWheel wheel(20261222);
  CountingSpins<SeededWheel> spins(wheel);
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        orvanta::success_percentage(spins, 0.1, initial_balance, goal, max_loss));
  }
  state.counters["spins"] =
      benchmark::Counter(static_cast<double>(spins.count()), benchmark::Counter::kAvgIterations);
  // Seconds per spin, shown with an SI prefix (n for nanoseconds).
  state.counters["time_per_spin"] =
      benchmark::Counter(static_cast<double>(spins.count()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SuccessPercentage)
    ->Args({100, 10, 50})
    ->Args({1000, 100, 500})
    ->Unit(benchmark::kMillisecond);

// The seeded wheel alone.
void BM_SeededWheel(benchmark::State& state) {
  SeededWheel wheel(1);
  for (auto _ : state) benchmark::DoNotOptimize(wheel.spin_wheel());
}
BENCHMARK(BM_SeededWheel);

// Rounding to two decimals, on a spread of amounts.
void BM_Round2(benchmark::State& state) {
  double x = 0.005;
  for (auto _ : state) {
    benchmark::DoNotOptimize(orvanta::round2(x));
    x += 0.37;
    if (x > 1e6) x = 0.005;
  }
}
BENCHMARK(BM_Round2);

}  // namespace
