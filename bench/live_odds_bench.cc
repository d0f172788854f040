// The exact odds of the live rule at the sizes its commands use:
//   - the work of `orvanta advise` for balance 100, goal 10, loss limit 50:
//     8 chips (Stake_com / Instant Roulette, USD) x prog 2 to 8 x 2 modes;
//   - a 50 x 50 odds map: goals 0.4 to 20 x loss limits 1.6 to 80, base
//     unit 0.1, prog 3, "Conservative";
// and the cost of its chain:
//   - per state on one core, beside the described rule's exact odds on the
//     same amounts (prog 3, "Agressive" and no table limit make the live
//     rule the described one): each chain's states per second and the
//     time of one whole computation of each;
//   - on the command's thread pool, for base unit 0.1, balance 10000, goal
//     100, loss limit 5000, prog 3, "Conservative" and the catalogue's 200
//     per street (47.6 million states), as `orvanta odds` asks;
//   - the chance from each state of a live run (LiveChance) with the main
//     job's amounts, per round: the mean and the slowest call.
//
//   build/default/bench/live_odds_bench
//   build/default/bench/live_odds_bench --benchmark_filter=PerState

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <limits>
#include <string_view>

#include "parallel/thread_pool.h"
#include "simhost/catalogue.h"
#include "strategy/estimation/exact_odds.h"
#include "strategy/estimation/live_chance.h"
#include "strategy/estimation/live_odds.h"
#include "strategy/rules/bet_sizing.h"
#include "wheel/wheel.h"

namespace {

void BM_Advise(benchmark::State& state) {
  using namespace orvanta;
  const auto& catalogue = simhost::Catalogue::builtin();
  const auto& chips = catalogue.get_base_units("Stake_com", "Instant Roulette", "USD");
  const double max_street = catalogue.table("Stake_com", "Instant Roulette").max_bets[2];
  for (auto _ : state) {
    double best = 0;
    for (const double chip : chips) {
      for (long long prog = 2; prog <= 8; ++prog) {
        for (const std::string_view mode : {kAgressive, kConservative}) {
          best =
              std::max(best, live_odds(live_rule(chip, prog, mode, 100, 10, 50, max_street)).won);
        }
      }
    }
    benchmark::DoNotOptimize(best);
  }
  state.counters["choices"] = static_cast<double>(chips.size() * 7 * 2);
}
BENCHMARK(BM_Advise)->Unit(benchmark::kMillisecond);

void BM_OddsMap50(benchmark::State& state) {
  using namespace orvanta;
  for (auto _ : state) {
    double sum = 0;
    for (int loss = 1; loss <= 50; ++loss) {
      for (int goal = 1; goal <= 50; ++goal) {
        sum += live_odds(
                   live_rule(0.1, 3, kConservative, 100, 20.0 * goal / 50, 80.0 * loss / 50, 200))
                   .won;
      }
    }
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_OddsMap50)->Unit(benchmark::kMillisecond)->Iterations(1);

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Both chains, one after the other, on one core. Arguments: initial
// balance, goal, loss limit (base unit 0.1), and the live rule's mode (0
// "Agressive", 1 "Conservative"; prog 3). The counters: each chain's
// states, states per second and seconds per computation, and how many
// times the live chain's cost per state is the described one's.
void BM_ChainPerState(benchmark::State& state) {
  using namespace orvanta;
  const auto initial_balance = static_cast<double>(state.range(0));
  const auto goal = static_cast<double>(state.range(1));
  const auto max_loss = static_cast<double>(state.range(2));
  const LiveMoneyRule rule =
      live_rule(0.1, 3, state.range(3) == 0 ? kAgressive : kConservative, initial_balance, goal,
                max_loss, std::numeric_limits<double>::infinity());
  double described_seconds = 0;
  double live_seconds = 0;
  std::uint64_t described_states = 0;
  std::uint64_t live_states = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    const ExactOdds described = exact_odds(0.1, initial_balance, goal, max_loss);
    described_seconds += seconds_since(start);
    start = std::chrono::steady_clock::now();
    // "Conservative" at a loss limit of 4000 has more states than the
    // command's default bound.
    LiveOddsOptions options;
    options.max_states = 1'000'000'000;
    const LiveOdds live = live_odds(rule, options);
    live_seconds += seconds_since(start);
    described_states = described.states;
    live_states = live.states;
    benchmark::DoNotOptimize(described.goal_probability + live.won);
  }
  const auto runs = static_cast<double>(state.iterations());
  const double described_rate = static_cast<double>(described_states) * runs / described_seconds;
  const double live_rate = static_cast<double>(live_states) * runs / live_seconds;
  state.counters["described_states"] = static_cast<double>(described_states);
  state.counters["live_states"] = static_cast<double>(live_states);
  state.counters["described_states_per_s"] = described_rate;
  state.counters["live_states_per_s"] = live_rate;
  state.counters["described_s"] = described_seconds / runs;
  state.counters["live_s"] = live_seconds / runs;
  state.counters["per_state_ratio"] = described_rate / live_rate;
}
BENCHMARK(BM_ChainPerState)
    ->ArgsProduct({{100}, {10}, {50}, {0, 1}})
    ->ArgsProduct({{1000}, {100}, {500, 1000, 4000}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// The three chains at tens of millions of states, on one thread or all
// cores: the speed-up is the ratio of the two rows of a chain. Arguments:
// the chain (0 the described one at 10000/1000/5000, 1 the live rule's
// "Agressive" at 10000/1000/5000, 2 its "Conservative" at 10000/100/5000;
// base unit 0.1, prog 3, 200 per street) and the threads (0: all cores);
// the "Agressive" chain, the one most sensitive to a loaded machine, also
// on 2, 4 and 8 threads.
void BM_ChainsOnThreads(benchmark::State& state) {
  using namespace orvanta;
  parallel::ThreadPool pool(static_cast<unsigned>(state.range(1)));
  const ForEachIndex on_pool = [&](std::size_t count,
                                   const std::function<void(std::size_t)>& task) {
    pool.for_each(count, task);
  };
  constexpr double kStreetLimit = 200;  // per street, as the simulated table
  std::uint64_t states = 0;
  for (auto _ : state) {
    if (state.range(0) == 0) {
      ExactOddsOptions options;
      options.for_each = on_pool;
      const ExactOdds odds = exact_odds(0.1, 10000, 1000, 5000, options);
      states = odds.states;
      benchmark::DoNotOptimize(odds.goal_probability);
    } else {
      const bool conservative = state.range(0) == 2;
      const LiveMoneyRule rule = live_rule(0.1, 3, conservative ? kConservative : kAgressive, 10000,
                                           conservative ? 100 : 1000, 5000, kStreetLimit);
      LiveOddsOptions options;
      options.for_each = on_pool;
      options.final_balances = false;
      const LiveOdds odds = live_odds(rule, options);
      states = odds.states;
      benchmark::DoNotOptimize(odds.won);
    }
  }
  state.counters["threads"] = pool.threads();
  state.counters["states"] = static_cast<double>(states);
  state.counters["ns_per_state"] = benchmark::Counter(
      static_cast<double>(states) * 1e-9,
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ChainsOnThreads)
    ->ArgsProduct({{0, 1, 2}, {1, 0}})
    ->ArgsProduct({{1}, {2, 4, 8}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The live rule's odds on the command's thread pool. Arguments: threads (0:
// all cores), loss limit (balance 10000, goal 100, prog 3, "Conservative",
// 200 per street).
void BM_LiveOddsOnThreads(benchmark::State& state) {
  using namespace orvanta;
  parallel::ThreadPool pool(static_cast<unsigned>(state.range(0)));
  LiveOddsOptions options;
  options.for_each = [&](std::size_t count, const std::function<void(std::size_t)>& task) {
    pool.for_each(count, task);
  };
  const LiveMoneyRule rule =
      live_rule(0.1, 3, kConservative, 10000, 100, static_cast<double>(state.range(1)), 200);
  LiveOdds odds{};
  for (auto _ : state) {
    odds = live_odds(rule, options);
    benchmark::DoNotOptimize(odds.won);
  }
  state.counters["threads"] = pool.threads();
  state.counters["states"] = static_cast<double>(odds.states);
  state.counters["states_per_s"] = benchmark::Counter(
      static_cast<double>(odds.states), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_LiveOddsOnThreads)
    ->Args({1, 1000})
    ->Args({0, 1000})
    ->Args({0, 5000})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

// The chance from every state of seeded live runs with the main job's
// amounts (base unit 0.1, balance 100, goal 10, loss limit 50, prog 3,
// "Conservative", 200 per street), asked after each round as a live run
// asks it: the first question about a series walks it.
void BM_LiveChancePerRound(benchmark::State& state) {
  using namespace orvanta;
  const LiveMoneyRule rule = live_rule(0.1, 3, kConservative, 100, 10, 50, 200);
  wheel::SeededWheel wheel(5);
  double slowest = 0;
  std::int64_t calls = 0;
  double sum = 0;
  for (auto _ : state) {
    state.PauseTiming();
    LiveChance chance(rule);  // as a live run makes it before its first round
    state.ResumeTiming();
    LiveMoney money = live_money_start(rule);
    while (live_round_allowed(rule, money.balance, money.bet_amount, money.bet_amount)) {
      const double staked = money.bet_amount;
      money.balance = live_debit(money.balance, staked);
      money = is_winning_pocket(wheel.spin_wheel()) ? live_won_round(rule, money, staked).money
                                                    : live_lost_round(rule, money);
      const auto start = std::chrono::steady_clock::now();
      sum += chance.chance(money);
      slowest = std::max(slowest, seconds_since(start));
      ++calls;
    }
  }
  benchmark::DoNotOptimize(sum);
  state.counters["calls"] = static_cast<double>(calls);
  state.counters["per_call"] = benchmark::Counter(
      static_cast<double>(calls), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["slowest_call"] = slowest;
}
BENCHMARK(BM_LiveChancePerRound)->Unit(benchmark::kMicrosecond);

// What a live run pays once, before its first round.
void BM_LiveChanceStart(benchmark::State& state) {
  using namespace orvanta;
  const LiveMoneyRule rule = live_rule(0.1, 3, kConservative, 100, 10, 50, 200);
  for (auto _ : state) {
    LiveChance chance(rule);
    benchmark::DoNotOptimize(chance.at_start());
  }
}
BENCHMARK(BM_LiveChanceStart)->Unit(benchmark::kMicrosecond);

}  // namespace
