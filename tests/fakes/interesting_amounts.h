// The amounts of a run (base unit, start balance, goal, loss limit) that the
// tests of the simulated rule, its exact odds and its parallel lanes play
// again and again, written once. Each test picks the ones it plays by name
// and keeps the amounts only it plays in its own table; the runs on the
// thresholds are drawn by threshold_runs.

#ifndef ORVANTA_TESTS_FAKES_INTERESTING_AMOUNTS_H_
#define ORVANTA_TESTS_FAKES_INTERESTING_AMOUNTS_H_

#include <cstddef>
#include <vector>

#include "strategy/estimation/stake_ladder.h"
#include "wheel/xoshiro256pp.h"

namespace orvanta::fakes {

struct RunAmounts {
  double base_unit, initial_balance, goal, max_loss;
};

// A run of tenths: the amounts of the worked examples.
inline constexpr RunAmounts kTenthsRun{0.1, 100, 10, 50};
// The same, ten times larger apart from the base unit.
inline constexpr RunAmounts kTenthsRunTenfold{0.1, 1000, 100, 500};
// Whole units and halves: a short climb to the goal.
inline constexpr RunAmounts kUnitsRun{1, 100, 3, 50};
inline constexpr RunAmounts kHalvesRun{0.5, 50, 3, 20};
// A base unit of hundredths of a cent.
inline constexpr RunAmounts kHundredthsOfACentRun{0.0001, 10, 1, 5};
// Odd cents and a half cent: doubles a hair off their cent.
inline constexpr RunAmounts kOddCentsRun{0.03, 12.345, 0.5, 7.777};
inline constexpr RunAmounts kSevenCentsRun{0.07, 20, 5, 19.99};
// Large units, and a loss limit of the whole balance.
inline constexpr RunAmounts kLargeUnitsRun{2.5, 500, 40, 500};
// Beyond whole-cent counting: the rounding of every debit.
inline constexpr RunAmounts kBeyondWholeCentsRun{1e6, 2e9, 1e8, 1e9};
// Runs that end before their first spin: the goal met, and a loss limit
// below the first stake.
inline constexpr RunAmounts kGoalAlreadyMet{1, 100, 0, 50};
inline constexpr RunAmounts kLossLimitBelowTheFirstStake{1, 100, 5, 9.99};

// Base units of the runs chosen to land exactly on their thresholds' cents:
// below a cent, odd cents, tenths and whole units.
inline constexpr double kThresholdBaseUnits[] = {0.001, 0.0004, 0.01, 0.03, 0.07, 0.1, 0.3, 1, 2.5};

// A run drawn by threshold_runs, the `draw`-th of its base unit.
struct ThresholdRun {
  RunAmounts amounts;
  int draw;
};

// `draws` runs for each of kThresholdBaseUnits in turn, drawn from one
// seeded stream, with amounts chosen so that runs land exactly on the cents
// where whole cents and doubles could part: a loss limit that is the sum of
// the first stakes (a run of losses ends on the threshold), a goal that is a
// whole number of level-1 gains (a run ends on the target), and odd cents
// whose doubles lie a hair off their cent. The same `draws` give the same
// runs.
inline std::vector<ThresholdRun> threshold_runs(int draws) {
  wheel::Xoshiro256pp amounts(20261224);
  std::vector<ThresholdRun> runs;
  for (const double base_unit : kThresholdBaseUnits) {
    for (int draw = 0; draw < draws; ++draw) {
      const double initial_balance =
          static_cast<double>(1000 + amounts.below(200000)) / 100 + (draw % 3) * 0.1;
      StakeLadder stakes(RunLimits(base_unit, initial_balance, 1, 1));
      const std::size_t levels = 1 + amounts.below(6);
      double max_loss = 0;
      for (std::size_t level = 1; level <= levels; ++level) max_loss += stakes.at(level).stake;
      const double first_gain = stakes.at(1).credit - stakes.at(1).stake;
      double goal = first_gain * static_cast<double>(1 + amounts.below(40));
      if (draw % 4 == 3) goal += 0.01 * static_cast<double>(amounts.below(7));
      if (draw % 5 == 4) max_loss += 0.01 * static_cast<double>(amounts.below(3));
      runs.push_back({{base_unit, initial_balance, goal, max_loss}, draw});
    }
  }
  return runs;
}

}  // namespace orvanta::fakes

#endif  // ORVANTA_TESTS_FAKES_INTERESTING_AMOUNTS_H_
