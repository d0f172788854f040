// Round settlement and progression: the round's stake is taken from the
// run's own balance; once the table has closed betting and opened the next
// round, the spin result is read and the round is won (the result lies in
// one of the ten streets) or lost, which moves the level, the stake and the
// flags of the next round's pause and placement.
//
// The run never reads the balance from the table; every amount is computed
// and rounded to two decimals as it goes.

#ifndef ORVANTA_STRATEGY_LIVE_INTERNAL_SETTLEMENT_H_
#define ORVANTA_STRATEGY_LIVE_INTERNAL_SETTLEMENT_H_

#include "strategy/live/internal/run_state.h"
#include "strategy/rules/live_money.h"

namespace orvanta::live_internal {

// The "Conservative" recovery of the run's money path (live_money.h).
using orvanta::conservative_recovery;

// The run's amounts and settings as its money path takes them.
LiveMoneyRule money_rule(const RunState& state);

// The amount a round settles on: its stake, bet_amount, or what its
// placement laid on the table when that is more (a base unit that is not a
// whole number of cents, whose chips are rounded up), so that the run's
// account and its loss limit follow what the table takes. With whole-cent
// base units the two agree.
double staked_amount(const RunState& state);

// Settles one round: the staked amount above is debited, and a won round
// is paid twelve times it over ten. Throws std::runtime_error when a spin
// result is reached before any street was ever chosen (no bet was ever
// placed), and, before the result is asked for, when a table that can tell
// what it holds does not hold what the round's placement laid at the close
// of betting (run_checks.h); host failures pass through.
void settle_round(RunState& state);

}  // namespace orvanta::live_internal

#endif  // ORVANTA_STRATEGY_LIVE_INTERNAL_SETTLEMENT_H_
