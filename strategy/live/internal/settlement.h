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

namespace orvanta::live_internal {

// The "Conservative" stake after a won round below the high-water mark:
// while the deficit is below what one more won round would gain (twice the
// stake per street), ten times half the deficit, rounded up to a whole
// hundredth per street (base units below 0.1) or tenth. The table lays the
// stake from one base unit per street, doublings and chips for the rest, so
// the stake per street is then rounded up to a whole number of base units,
// at least one: a stake that the chips cannot make would leave the run's
// account out of step with what lies on the table. With the base units 0.1
// and 0.01 that changes nothing but the floor. Otherwise the stake stays.
double conservative_recovery(double bet_amount, double base_unit, double initial_balance_1,
                             double balance);

// The amount a round settles on: its stake, bet_amount, or what its
// placement laid on the table when that is more (a base unit that is not a
// whole number of cents, whose chips are rounded up), so that the run's
// account and its loss limit follow what the table takes. With whole-cent
// base units the two agree.
double staked_amount(const RunState& state);

// Settles one round: the staked amount above is debited, and a won round
// is paid twelve times it over ten. Throws std::runtime_error when a spin result is reached
// before any street was ever chosen (no bet was ever placed); host failures
// pass through.
void settle_round(RunState& state);

}  // namespace orvanta::live_internal

#endif  // ORVANTA_STRATEGY_LIVE_INTERNAL_SETTLEMENT_H_
