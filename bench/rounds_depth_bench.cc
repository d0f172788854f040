// The odds within a number of rounds and the depth of the losing runs, on
// the README's amounts (base unit 0.1, balance 1000, goal 100, loss limit
// 500, the catalogue's 200 per street for the live rule):
//   - the odds within 100 and 500 rounds, described rule and live rule
//     (prog 3, "Conservative"), with the states times rounds worked per
//     second;
//   - the depth of the live rule's losing runs, prog 3 in both modes.
//
//   build/default/bench/rounds_depth_bench

#include <benchmark/benchmark.h>

#include <cstdint>
#include <limits>

#include "strategy/estimation/live_odds.h"
#include "strategy/estimation/round_limited_odds.h"
#include "strategy/estimation/stake_depth.h"

namespace {

constexpr std::uint64_t kNoStateLimit = std::numeric_limits<std::uint64_t>::max();

void BM_WithinRoundsDescribed(benchmark::State& state) {
  const orvanta::RunLimits limits(0.1, 1000, 100, 500);
  std::uint64_t work = 0;
  for (auto _ : state) {
    const auto odds = orvanta::round_limited_odds(limits, state.range(0), kNoStateLimit);
    work += odds.state_rounds;
    benchmark::DoNotOptimize(odds.won.chance);
  }
  state.counters["state_rounds/s"] =
      benchmark::Counter(static_cast<double>(work), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WithinRoundsDescribed)->Arg(100)->Arg(500)->Unit(benchmark::kMillisecond);

void BM_WithinRoundsLive(benchmark::State& state) {
  const auto rule = orvanta::live_rule(0.1, 3, "Conservative", 1000, 100, 500, 200);
  std::uint64_t work = 0;
  for (auto _ : state) {
    const auto odds = orvanta::live_round_limited_odds(rule, state.range(0), kNoStateLimit);
    work += odds.state_rounds;
    benchmark::DoNotOptimize(odds.won.chance);
  }
  state.counters["state_rounds/s"] =
      benchmark::Counter(static_cast<double>(work), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WithinRoundsLive)->Arg(100)->Arg(500)->Unit(benchmark::kMillisecond);

void BM_StakeDepth(benchmark::State& state) {
  const auto rule = orvanta::live_rule(0.1, 3, state.range(0) != 0 ? "Conservative" : "Agressive",
                                       1000, 100, 500, 200);
  for (auto _ : state) {
    const auto depth = orvanta::stake_depth(rule, kNoStateLimit);
    benchmark::DoNotOptimize(depth.expected_longest_losing_run);
  }
}
BENCHMARK(BM_StakeDepth)->ArgName("conservative")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
