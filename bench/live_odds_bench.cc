// The exact odds of the live rule at the sizes its commands use:
//   - the work of `orvanta advise` for balance 100, goal 10, loss limit 50:
//     8 chips (Stake_com / Instant Roulette, USD) x prog 2 to 8 x 2 modes;
//   - a 50 x 50 odds map: goals 0.4 to 20 x loss limits 1.6 to 80, base
//     unit 0.1, prog 3, "Conservative".
//
//   build/default/bench/live_odds_bench

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string_view>

#include "simhost/catalogue.h"
#include "strategy/estimation/live_odds.h"
#include "strategy/rules/bet_sizing.h"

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

}  // namespace
