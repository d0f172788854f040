// The simulated run: one whole run of the strategy's money rule against
// simulated spins, answering whether it reached its goal.
//
// The run stakes on the ten streets 4 to 33 with progression factor 3 in the
// "Agressive" mode, so a spin wins on the pockets 4 to 33 and credits twelve
// tenths of its stake. Before every spin it checks that losing the spin
// would leave the balance at or above the loss floor and that the goal is
// not yet met.
//
// The rule's own loop (rounding_run.h) rounds every debit and compares the
// double balance, as the rule states it; the whole-cents loop
// (whole_cents_run.h) gives the very same answer and spins, faster, where
// whole cents stand for the amounts exactly. Both read the stakes by level
// from a StakeLadder (stake_ladder.h) that the runs of one estimate share,
// and both are templates so that a concrete spin source is called without
// virtual dispatch.

#ifndef ORVANTA_STRATEGY_ESTIMATION_SIMULATED_RUN_H_
#define ORVANTA_STRATEGY_ESTIMATION_SIMULATED_RUN_H_

#include <string_view>

#include "strategy/estimation/rounding_run.h"
#include "strategy/estimation/stake_ladder.h"
#include "strategy/estimation/whole_cents_run.h"
#include "strategy/host/spin_source.h"

namespace orvanta {

inline constexpr std::string_view kYes = "yes";
inline constexpr std::string_view kNo = "no";

// Plays one run with the rounding of every debit, as the rule states it;
// true when it ended at or above its target.
template <class Source>
bool play_simulated_run_rounding(Source& source, const RunLimits& limits, StakeLadder& ladder) {
  return play_rounding_from(source, ladder, limits.initial_balance + limits.goal,
                            limits.initial_balance, limits.initial_balance, 1);
}

// Plays one run; true when it ended at or above its target. The same run as
// play_simulated_run_rounding, counted in whole cents where that is exact.
// `ladder` must be made from `limits`.
template <class Source>
bool play_simulated_run(Source& source, const RunLimits& limits, StakeLadder& ladder) {
  if (!limits.whole_cents_exact()) [[unlikely]] {
    return play_simulated_run_rounding(source, limits, ladder);
  }
  return whole_cents::play_whole_cents(source, ladder);
}

// One simulated run: "yes" or "no". Errors of the spin source reach the
// caller unchanged.
template <class Source>
std::string_view Orvanta_Simulator(Source& spins, double base_unit, double initial_balance,
                                   double goal, double max_loss) {
  const RunLimits limits(base_unit, initial_balance, goal, max_loss);
  StakeLadder ladder(limits);
  return play_simulated_run(spins, limits, ladder) ? kYes : kNo;
}

}  // namespace orvanta

#endif  // ORVANTA_STRATEGY_ESTIMATION_SIMULATED_RUN_H_
