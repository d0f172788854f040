// Round settlement and progression: what the round laid is taken from the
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

// The amount a round settles on: what its placement laid on its ten
// streets (laid_per_street), not the rule's stake, so that the run's
// account is what the table takes and pays. With chips that make every
// amount asked for, the two agree to the cent.
double staked_amount(const RunState& state);

// Settles one round: the staked amount above is debited; the run waits (on
// a table that answers at once) for betting to close and then for the spin
// to end, reads the result, and a won round is paid twelve times it over
// ten. A round that laid nothing is debited nothing and not settled: the
// spin passes and nothing else changes. Throws std::runtime_error when a
// spin result is reached before any street was ever chosen, when the table
// never closes betting or never ends the spin (RunState::wait_until), and,
// before the result is asked for, when a table that can tell what it holds
// does not hold what the round's placement laid at the close of betting
// (run_checks.h); host failures pass through.
void settle_round(RunState& state);

}  // namespace orvanta::live_internal

#endif  // ORVANTA_STRATEGY_LIVE_INTERNAL_SETTLEMENT_H_
