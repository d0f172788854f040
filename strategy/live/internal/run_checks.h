// What a live run refuses, and when: what the amounts alone show (amounts
// and settings with which it would never end, a base unit that is not whole
// cents) before it asks the table anything; chips that the table answers
// for the first stake and that make another amount before its first click.
// Nothing is refused once a chip lies on the table: from then on the run
// debits and pays what its placement laid, which is what the table holds.

#ifndef ORVANTA_STRATEGY_LIVE_INTERNAL_RUN_CHECKS_H_
#define ORVANTA_STRATEGY_LIVE_INTERNAL_RUN_CHECKS_H_

#include <vector>

#include "strategy/host/table_services.h"
#include "strategy/live/internal/run_state.h"
#include "strategy/settings/settings_file.h"

namespace orvanta::live_internal {

// Refuses, in this order:
//   - NaN in any amount, "<name> must be a number, not NaN", the amounts
//     taken in argument order;
//   - a base unit that is not a finite amount above zero;
//   - a base unit that rounds to 0.00: the stake per street of a first
//     round, and the chip the table lays for it, would be nothing;
//   - an infinite initial balance;
//   - a goal and a loss limit both infinite: the run might never end.
// Then, unless the amounts end the run before its first round (the first
// stake beyond the floor, the goal met), a base unit that is not a whole
// number of cents (check_live_base_unit_cents).
// An infinite loss limit alone, as any above the balance, lets the run lose
// the whole balance and no more (the floor is 0, live_run.h); an infinite
// goal alone is never reached. A goal of -inf is met before the
// first round and a loss limit of -inf puts the floor above every balance:
// such a run plays no round, as the arithmetic of its tests gives.
void check_amounts(double base_unit, double initial_balance, double goal, double max_loss);

// Refuses settings with which a run might never end: a progression factor
// below 1, whose stake after a lost round is nothing or less (a prog of 1
// stakes one base unit again at level 2 and doubles from level 3, so the
// stake still grows until a limit ends the run), and a pause length whose
// seconds cannot be counted.
void check_settings(const RunSettings& number);
// The same with what the caller's `number` held beyond RunSettings: a real
// prog below 1 (or NaN) is refused as a whole one is, in place of it.
void check_settings(const RunSettings& number, const HostSettings& extra);

// What the chips of a find_best_combination answer make on one street: the
// sum of value times count, rounded to two decimals as money is.
double chips_made(const std::vector<ChipCount>& chips);

// Refuses, with std::invalid_argument naming the base unit, an answer of
// find_best_combination for the first stake, `amount`, whose chips do not
// make it (rounded to two decimals). Called before the run's first click.
void check_first_chips_make(const RunState& state, double amount,
                            const std::vector<ChipCount>& chips);

// Fails a round whose table, at the close of betting, does not hold what
// the placement laid (`laid_per_street` on each of `streets`, nothing on
// the others), when the host can tell what it holds (stakes_on_streets);
// otherwise does nothing. Asks nothing of the host that it records.
void check_table_holds_the_stake(RunState& state);

}  // namespace orvanta::live_internal

#endif  // ORVANTA_STRATEGY_LIVE_INTERNAL_RUN_CHECKS_H_
