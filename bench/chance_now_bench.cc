// The chance of the goal now of `orvanta live` on the main job's amounts
// (scripts/run-main.sh: base unit 0.1, start balance 100, goal 10, loss
// limit 50, prog 3, "Conservative", a one-minute pause after every second
// lost round, the statistics window):
//   - BM_ChanceNowStart: what is worked out before the first round;
//   - BM_ChanceNowRound: what a round then costs, followed from the
//     table's rounds, per round on average, the slowest round seen
//     (max_round_ms, the goal: at most 1 ms; on a busy machine it also
//     holds the scheduler's pauses, which the warm case shows alone) and
//     the share of rounds above 50 us; warm, one chain for all runs, or
//     cold, a chain new to each run, as in `orvanta live`, where the first
//     round in each series walks that series once;
//   - BM_LiveRun: a whole live run on the embedded host, without the figure
//     and with it (its start's work included), in rounds per second.
//
//   build/default/bench/chance_now_bench

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/system_env.h"
#include "simhost/catalogue.h"
#include "simhost/chance_now.h"
#include "simhost/embedded_host.h"
#include "strategy/estimation/live_chance.h"
#include "strategy/estimation/live_odds.h"
#include "strategy/live/live_run.h"
#include "strategy/rules/bet_sizing.h"
#include "strategy/rules/money.h"
#include "strategy/rules/ten_street_bet.h"
#include "wheel/wheel.h"

namespace {

using namespace orvanta;

constexpr double kBaseUnit = 0.1;
constexpr double kBalance = 100;
constexpr double kGoal = 10;
constexpr double kMaxLoss = 50;
constexpr long long kProg = 3;

LiveMoneyRule main_rule() {
  const auto& catalogue = simhost::Catalogue::builtin();
  const double max_street =
      catalogue.table(simhost::kDefaultCasino, simhost::kDefaultTable).max_bets[2];
  return live_rule(kBaseUnit, kProg, kConservative, kBalance, kGoal, kMaxLoss, max_street);
}

// One chain for many runs.
class SharedChance final : public simhost::GoalChance {
 public:
  explicit SharedChance(LiveChance& chance) : chance_(chance) {}
  double at_start() const override { return chance_.at_start(); }
  double chance(const LiveMoney& money) override { return chance_.chance(money); }

 private:
  LiveChance& chance_;
};

// A chain of the run's own, as `orvanta live` makes it.
class OwnChance final : public simhost::GoalChance {
 public:
  explicit OwnChance(const LiveMoneyRule& rule) : chance_(rule) {}
  double at_start() const override { return chance_.at_start(); }
  double chance(const LiveMoney& money) override { return chance_.chance(money); }

 private:
  LiveChance chance_;
};

// The rounds of `runs` runs of the rule on a seeded wheel, as the run tells
// them settled.
std::vector<std::vector<SettledRound>> table_runs(const LiveMoneyRule& rule, int runs) {
  wheel::SeededWheel wheel(1);
  std::vector<std::vector<SettledRound>> all(static_cast<std::size_t>(runs));
  for (auto& rounds : all) {
    LiveMoney money = live_money_start(rule);
    while (live_round_allowed(rule, money.balance, money.bet_amount, money.bet_amount)) {
      const double staked = money.bet_amount;
      const long long level = money.Level;
      LiveMoney debited = money;
      debited.balance = live_debit(money.balance, staked);
      const bool won = is_winning_pocket(wheel.spin_wheel());
      money = won ? live_won_round(rule, debited, staked).money : live_lost_round(rule, debited);
      rounds.push_back({static_cast<long long>(rounds.size()) + 1, 0, won, round2(staked),
                        round2(staked), level, money.balance, money});
    }
  }
  return all;
}

void BM_ChanceNowStart(benchmark::State& state) {
  const LiveMoneyRule rule = main_rule();
  for (auto _ : state) {
    LiveChance chance(rule);
    benchmark::DoNotOptimize(chance.at_start());
  }
  state.counters["states"] = static_cast<double>(live_odds(rule).states);
}
BENCHMARK(BM_ChanceNowStart)->Unit(benchmark::kMillisecond);

// Argument: 1 cold (a chain new to each run), 0 warm.
void BM_ChanceNowRound(benchmark::State& state) {
  const bool cold = state.range(0) != 0;
  const LiveMoneyRule rule = main_rule();
  const auto runs = table_runs(rule, 200);
  std::optional<LiveChance> shared;
  if (!cold) shared.emplace(rule);
  double slowest = 0;
  std::int64_t slow_rounds = 0;  // above 0.05 ms
  std::int64_t rounds = 0;
  std::size_t next = 0;
  std::optional<LiveChance> own;
  for (auto _ : state) {
    const auto& run = runs[next++ % runs.size()];
    // The last run's chain goes, and a new one is made, off the clock.
    state.PauseTiming();
    if (cold) own.emplace(rule);
    simhost::ChanceNow chance(std::make_unique<SharedChance>(cold ? *own : *shared));
    state.ResumeTiming();
    for (const SettledRound& round : run) {
      const auto start = std::chrono::steady_clock::now();
      benchmark::DoNotOptimize(chance.settle(round));
      const std::chrono::duration<double, std::milli> took =
          std::chrono::steady_clock::now() - start;
      slowest = std::max(slowest, took.count());
      if (took.count() > 0.05) ++slow_rounds;
    }
    if (chance.latest() == std::nullopt) state.SkipWithError("the figure was dropped");
    rounds += static_cast<std::int64_t>(run.size());
  }
  state.counters["time_per_round"] = benchmark::Counter(
      static_cast<double>(rounds), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["max_round_ms"] = slowest;
  state.counters["share_above_50us"] = benchmark::Counter(
      static_cast<double>(slow_rounds) / static_cast<double>(std::max<std::int64_t>(rounds, 1)));
}
BENCHMARK(BM_ChanceNowRound)->ArgName("cold")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Argument: 1 with the figure, 0 without.
void BM_LiveRun(benchmark::State& state) {
  const bool with_chance = state.range(0) != 0;
  const LiveMoneyRule rule = main_rule();
  std::uint64_t seed = 0;
  std::int64_t rounds = 0;
  for (auto _ : state) {
    wheel::SeededWheel wheel(++seed);
    simhost::EmbeddedHostOptions options;
    options.table.balance = kBalance;
    options.table.keep_saved_series = false;
    options.chart_lines = simhost::chart_lines_for_run(kBalance, kGoal, kMaxLoss);
    std::unique_ptr<simhost::ChanceNow> chance;
    if (with_chance) {
      chance = std::make_unique<simhost::ChanceNow>(std::make_unique<OwnChance>(rule));
      options.observers.push_back(chance.get());
      simhost::ChanceNow* listening = chance.get();
      options.table.chance_now = [listening](const simhost::RoundRow&, double) {
        return listening->latest();
      };
      options.chance_now = chance->curve();
    }
    simhost::EmbeddedHost host(simhost::Catalogue::builtin(), wheel, system_env(),
                               std::move(options));
    LiveServices services = host.services();
    Orvanta_Strategy(services, simhost::kDefaultCasino, simhost::kDefaultTable, kBaseUnit, kBalance,
                     kGoal, kMaxLoss, RunSettings{2, 1, kProg, std::string(kConservative)}, true);
    rounds += host.table().run_records().round_count();
    if (with_chance && chance->latest() == std::nullopt) {
      state.SkipWithError("the figure was dropped");
    }
  }
  state.counters["rounds_per_second"] =
      benchmark::Counter(static_cast<double>(rounds), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LiveRun)->ArgName("chance")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
