// The command's estimates on 1, 2, 4, 8 and all threads: a whole 10000-run
// percentage per iteration, and its speed-up over one thread as a counter:
// every iteration also plays the same percentage on one thread, untimed,
// so that the ratio comes from the benchmark's own iterations, whatever
// runs before it, under the same load. The machine may be shared: compare
// medians of repetitions, and note its load.
//
//   build/default/bench/parallel_bench --benchmark_repetitions=5
//       --benchmark_report_aggregates_only=true    (one line)
//
// LanesAgainstDraw sets the one-thread spin beside the bare draw:
//
//   build/default/bench/parallel_bench --benchmark_filter=LanesAgainstDraw
//       --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>

#include "bench/bare_draw.h"
#include "parallel/estimates.h"
#include "parallel/lanes.h"
#include "parallel/thread_pool.h"
#include "strategy/estimation/success_percentage.h"
#include "wheel/stream_seed.h"
#include "wheel/wheel.h"

namespace {

using orvanta::parallel::ThreadPool;

// Arguments: threads (0: all cores), initial balance, goal, loss limit
// (base unit 0.1). Percentages one after the other on the same pool, as
// the search plays its chips.
void BM_ParallelPercentage(benchmark::State& state) {
  const auto threads = static_cast<unsigned>(state.range(0));
  const auto initial_balance = static_cast<double>(state.range(1));
  const auto goal = static_cast<double>(state.range(2));
  const auto max_loss = static_cast<double>(state.range(3));
  ThreadPool pool(threads);
  ThreadPool one_thread(1);
  const bool against_one = pool.threads() != 1;
  std::uint64_t seed = 100;
  using Clock = std::chrono::steady_clock;
  Clock::duration spread{};
  Clock::duration alone{};
  for (auto _ : state) {
    const auto start = Clock::now();
    benchmark::DoNotOptimize(
        orvanta::parallel::success_percentage(pool, seed, 0.1, initial_balance, goal, max_loss));
    const auto played = Clock::now();
    if (against_one) {
      benchmark::DoNotOptimize(orvanta::parallel::success_percentage(
          one_thread, seed, 0.1, initial_balance, goal, max_loss));
    }
    spread += played - start;
    alone += against_one ? Clock::now() - played : played - start;
    state.SetIterationTime(std::chrono::duration<double>(played - start).count());
    ++seed;
  }
  state.counters["threads"] = pool.threads();
  state.counters["speed_up"] =
      std::chrono::duration<double>(alone).count() / std::chrono::duration<double>(spread).count();
}
BENCHMARK(BM_ParallelPercentage)
    ->ArgsProduct({{1, 2, 4, 8, 0}, {1000}, {100}, {500}})
    ->Args({1, 100, 10, 50})
    ->Args({0, 100, 10, 50})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

// The bare draw and the command's simulated spin on one thread side by
// side, in one run: every iteration draws as many pockets from one seeded
// wheel as a 10000-run percentage spins, plays that percentage as the
// command does on one thread (runs side by side in lanes), and plays the
// same runs one after the other with the one-run loop. Reports nanoseconds
// per pocket of each, and the spin's and the one-run loop's ratios to the
// draw. Arguments: initial balance, goal, loss limit (base unit 0.1).
void BM_LanesAgainstDraw(benchmark::State& state) {
  const auto initial_balance = static_cast<double>(state.range(0));
  const auto goal = static_cast<double>(state.range(1));
  const auto max_loss = static_cast<double>(state.range(2));
  constexpr std::uint64_t kSeed = 7;
  const orvanta::RunLimits limits(0.1, initial_balance, goal, max_loss);
  orvanta::StakeLadder ladder(limits);
  ladder.rungs();
  // The one-run loop over every run's own stream, as the command played
  // them before lanes.
  const auto play_alone = [&](auto&& count_spins) {
    int successes = 0;
    for (int run = 0; run < orvanta::kRepetitions; ++run) {
      orvanta::wheel::SeededWheel wheel(
          orvanta::wheel::stream_seed(kSeed, 0, static_cast<std::uint64_t>(run)));
      successes += count_spins(wheel) ? 1 : 0;
    }
    return successes;
  };
  std::uint64_t spins = 0;
  play_alone([&](orvanta::wheel::SeededWheel& wheel) {
    orvanta::wheel::CountingSpins counted(wheel);
    const bool reached = orvanta::play_simulated_run(counted, limits, ladder);
    spins += counted.count();
    return reached;
  });
  ThreadPool pool(1);
  using Clock = std::chrono::steady_clock;
  Clock::duration drawing{};
  Clock::duration playing{};
  Clock::duration alone{};
  orvanta::wheel::SeededWheel draw_wheel(kSeed);
  for (auto _ : state) {
    drawing += orvanta::bench::time_bare_draw(draw_wheel, spins);
    const auto drawn = Clock::now();
    benchmark::DoNotOptimize(
        orvanta::parallel::count_successful_runs(pool, kSeed, 0, limits, orvanta::kRepetitions));
    const auto played = Clock::now();
    benchmark::DoNotOptimize(play_alone([&](orvanta::wheel::SeededWheel& wheel) {
      return orvanta::play_simulated_run(wheel, limits, ladder);
    }));
    const auto played_alone = Clock::now();
    playing += played - drawn;
    alone += played_alone - played;
    state.SetIterationTime(std::chrono::duration<double>(played - drawn).count());
  }
  const double pockets = static_cast<double>(spins) * static_cast<double>(state.iterations());
  const auto per_pocket = [&](Clock::duration spent) {
    return std::chrono::duration<double, std::nano>(spent).count() / pockets;
  };
  state.counters["draw_ns"] = per_pocket(drawing);
  state.counters["spin_ns"] = per_pocket(playing);
  state.counters["alone_ns"] = per_pocket(alone);
  state.counters["spin_per_draw"] = per_pocket(playing) / per_pocket(drawing);
  state.counters["alone_per_draw"] = per_pocket(alone) / per_pocket(drawing);
}
BENCHMARK(BM_LanesAgainstDraw)
    ->Args({100, 10, 50})
    ->Args({1000, 100, 500})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
