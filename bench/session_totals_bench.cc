// The total result of several sessions, as `orvanta odds --sessions N`
// works it out for base unit 0.1, balance 100, goal 10, loss limit 50,
// prog 3, "Agressive" and 200 per street: the products alone (one run's
// distribution is worked out once, before the timing). Arguments: the
// sessions, and the threads of the command's pool (0: all cores). The
// process's CPU time beside the wall time tells what sharing costs; the
// multiply-adds and how many of them a second of wall time does tell
// whether the time grows as the work does or faster.
//
//   build/default/bench/session_totals_bench
//   build/default/bench/session_totals_bench --benchmark_filter='/1/process'

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <functional>

#include "parallel/thread_pool.h"
#include "strategy/estimation/live_odds.h"
#include "strategy/estimation/session_totals.h"
#include "strategy/rules/bet_sizing.h"

namespace {

const orvanta::LiveOdds& one_run() {
  static const orvanta::LiveOdds odds =
      orvanta::live_odds(orvanta::live_rule(0.1, 3, orvanta::kAgressive, 100, 10, 50, 200));
  return odds;
}

void BM_SessionTotals(benchmark::State& state) {
  using namespace orvanta;
  const LiveOdds& odds = one_run();
  parallel::ThreadPool pool(static_cast<unsigned>(state.range(1)));
  SessionTotalsOptions options;
  options.for_each = [&](std::size_t count, const std::function<void(std::size_t)>& task) {
    pool.for_each(count, task);
  };
  std::uint64_t multiply_adds = 0;
  for (auto _ : state) {
    const SessionTotals totals = session_totals(odds.final_balances, 100, state.range(0), options);
    multiply_adds = totals.multiply_adds;
    benchmark::DoNotOptimize(totals.behind);
  }
  state.counters["threads"] = pool.threads();
  state.counters["multiply_adds"] = static_cast<double>(multiply_adds);
  state.counters["multiply_adds_per_s"] = benchmark::Counter(
      static_cast<double>(multiply_adds), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_SessionTotals)
    ->ArgsProduct({{10, 100, 300, 1000}, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

}  // namespace
