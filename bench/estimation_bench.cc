// The cost of the estimates: a whole 10000-run percentage per iteration,
// reported also as time per simulated spin.
//
//   build/default/bench/estimation_bench

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>

#include "bench/bare_draw.h"
#include "strategy/estimation/success_percentage.h"
#include "strategy/rules/money.h"
#include "wheel/wheel.h"

namespace {

using orvanta::wheel::CountingSpins;
using orvanta::wheel::SeededWheel;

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

// The bare draw and the simulated spin side by side, in one run: every
// iteration draws as many pockets as a 10000-run percentage spins and then
// plays that percentage, both on the plain seeded wheel (the spins are
// counted once, beforehand). Reports nanoseconds per pocket of each and
// their ratio, spin / draw.
void BM_SpinAgainstDraw(benchmark::State& state) {
  const auto initial_balance = static_cast<double>(state.range(0));
  const auto goal = static_cast<double>(state.range(1));
  const auto max_loss = static_cast<double>(state.range(2));
  SeededWheel counted_wheel(7);
  CountingSpins<SeededWheel> counting(counted_wheel);
  orvanta::success_percentage(counting, 0.1, initial_balance, goal, max_loss);
  const std::uint64_t spins = counting.count();
  using Clock = std::chrono::steady_clock;
  Clock::duration drawing{};
  Clock::duration playing{};
  SeededWheel draw_wheel(7);
  SeededWheel play_wheel(7);
  for (auto _ : state) {
    drawing += orvanta::bench::time_bare_draw(draw_wheel, spins);
    const auto drawn = Clock::now();
    benchmark::DoNotOptimize(
        orvanta::success_percentage(play_wheel, 0.1, initial_balance, goal, max_loss));
    const auto played = Clock::now();
    playing += played - drawn;
    state.SetIterationTime(std::chrono::duration<double>(played - drawn).count());
  }
  const double pockets = static_cast<double>(spins) * static_cast<double>(state.iterations());
  const double draw_ns = std::chrono::duration<double, std::nano>(drawing).count() / pockets;
  const double spin_ns = std::chrono::duration<double, std::nano>(playing).count() / pockets;
  state.counters["draw_ns"] = draw_ns;
  state.counters["spin_ns"] = spin_ns;
  state.counters["spin_per_draw"] = spin_ns / draw_ns;
}
BENCHMARK(BM_SpinAgainstDraw)
    ->Args({100, 10, 50})
    ->Args({1000, 100, 500})
    ->UseManualTime()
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
