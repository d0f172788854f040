// The ceiling at the sizes its commands meet:
//   - balance 10000, goal 1000, loss limit 5000, base unit 0.1 (60001
//     balance states), the catalogue's 200 per street: on the ten streets
//     and on any one bet, on the command's pool of 1 and of 15 threads (or
//     as many as given);
//   - balance 1000, goal 100, loss limit 500 (6001 states), as `orvanta
//     odds` asks for the README's run;
//   - the refusal of a run past --max-states, before any work.
//
//   build/default/bench/ceiling_bench
//   build/default/bench/ceiling_bench --benchmark_filter=Large

#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <stdexcept>

#include "parallel/thread_pool.h"
#include "strategy/estimation/ceiling.h"

namespace {

using namespace orvanta;

constexpr CeilingAmounts kLarge{0.1, 10000, 1000, 5000, 200};
constexpr CeilingAmounts kReadme{0.1, 1000, 100, 500, 200};

CeilingOptions on_pool(parallel::ThreadPool& pool) {
  CeilingOptions options;
  options.for_each = [&pool](std::size_t count, const std::function<void(std::size_t)>& task) {
    pool.for_each(count, task);
  };
  return options;
}

template <Ceiling (*Solve)(const CeilingAmounts&, const CeilingOptions&)>
void run(benchmark::State& state, const CeilingAmounts& amounts) {
  parallel::ThreadPool pool(static_cast<unsigned>(state.range(0)));
  const CeilingOptions options = on_pool(pool);
  Ceiling ceiling{};
  for (auto _ : state) {
    ceiling = Solve(amounts, options);
    benchmark::DoNotOptimize(ceiling);
  }
  state.counters["threads"] = pool.threads();
  state.counters["states"] = static_cast<double>(ceiling.states);
  state.counters["improving_sweeps"] = ceiling.improving_sweeps;
  state.counters["percent"] = 100 * ceiling.chance;
}

void BM_LargeTenStreets(benchmark::State& state) { run<ceiling_on_ten_streets>(state, kLarge); }
void BM_LargeAnyBet(benchmark::State& state) { run<ceiling_on_any_bet>(state, kLarge); }
void BM_ReadmeTenStreets(benchmark::State& state) { run<ceiling_on_ten_streets>(state, kReadme); }
void BM_ReadmeAnyBet(benchmark::State& state) { run<ceiling_on_any_bet>(state, kReadme); }

BENCHMARK(BM_LargeTenStreets)->Arg(1)->Arg(15)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LargeAnyBet)
    ->Arg(1)
    ->Arg(15)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK(BM_ReadmeTenStreets)->Arg(1)->Arg(15)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadmeAnyBet)->Arg(1)->Arg(15)->Unit(benchmark::kMillisecond)->UseRealTime();

// The large run with a state limit of 1000: refused before any work.
void BM_Refusal(benchmark::State& state) {
  CeilingOptions options;
  options.max_states = 1000;
  for (auto _ : state) {
    try {
      benchmark::DoNotOptimize(ceiling_on_any_bet(kLarge, options));
    } catch (const std::length_error& refusal) {
      benchmark::DoNotOptimize(refusal.what());
    }
  }
}
BENCHMARK(BM_Refusal)->Unit(benchmark::kMicrosecond);

}  // namespace
