// The success percentage: the share of 10000 simulated runs with the same
// four amounts that reach their goal, in percent, rounded to two decimals.
//
// The estimate is statistical; every run draws fresh spins from the spin
// source. The runs are played one after the other, in full.

#ifndef ORVANTA_STRATEGY_ESTIMATION_SUCCESS_PERCENTAGE_H_
#define ORVANTA_STRATEGY_ESTIMATION_SUCCESS_PERCENTAGE_H_

#include "strategy/estimation/simulated_run.h"
#include "strategy/host/console.h"
#include "strategy/host/spin_source.h"

namespace orvanta {

inline constexpr int kRepetitions = 10000;

inline constexpr char kProbabilityNotice[] = "Please wait while calculating the probability ...";

// The count of runs that reached the goal, out of `repetitions`.
template <class Source>
int count_successful_runs(Source& source, const RunLimits& limits, int repetitions) {
  StakeLadder ladder(limits);
  int result = 0;
  for (int i = 0; i < repetitions; ++i) {
    if (play_simulated_run(source, limits, ladder)) ++result;
  }
  return result;
}

// (count * 100) / repetitions, rounded to two decimals.
inline double to_percentage(int count, int repetitions) {
  return round2((count * 100.0) / repetitions);
}

// The estimate as the search uses it: no console line.
template <class Source>
double success_percentage(Source& source, double base_unit, double initial_balance, double goal,
                          double max_loss) {
  const RunLimits limits(base_unit, initial_balance, goal, max_loss);
  return to_percentage(count_successful_runs(source, limits, kRepetitions), kRepetitions);
}

// The estimate as the host calls it: writes kProbabilityNotice first, once
// the amounts are known to be playable (RunLimits).
template <class Source>
double Orvanta_Percentage(Source& spins, Console& console, double base_unit, double initial_balance,
                          double goal, double max_loss) {
  const RunLimits limits(base_unit, initial_balance, goal, max_loss);
  console.print_line(kProbabilityNotice);
  return to_percentage(count_successful_runs(spins, limits, kRepetitions), kRepetitions);
}

}  // namespace orvanta

#endif  // ORVANTA_STRATEGY_ESTIMATION_SUCCESS_PERCENTAGE_H_
