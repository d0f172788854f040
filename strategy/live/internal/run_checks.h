// What a live run refuses before it acts on the table: amounts and settings
// with which it would never end, or with which its own account would not
// be what the table lays. Both throw std::invalid_argument naming the value.

#ifndef ORVANTA_STRATEGY_LIVE_INTERNAL_RUN_CHECKS_H_
#define ORVANTA_STRATEGY_LIVE_INTERNAL_RUN_CHECKS_H_

#include "strategy/rules/settings_file.h"

namespace orvanta::live_internal {

// Refuses, in this order:
//   - NaN in any amount, "<name> must be a number, not NaN", the amounts
//     taken in argument order;
//   - a base unit that is not a finite amount above zero;
//   - a base unit that rounds to 0.00: the stake per street of a first
//     round, and the chip the table lays for it, would be nothing;
//   - an infinite initial balance;
//   - a goal and a loss limit both infinite: the run might never end.
// An infinite loss limit alone means no limit (the loss floor is -inf); an
// infinite goal alone is never reached. A goal of -inf is met before the
// first round and a loss limit of -inf puts the floor above every balance:
// such a run plays no round, as the arithmetic of its tests gives.
void check_amounts(double base_unit, double initial_balance, double goal, double max_loss);

// Refuses settings with which a run might never end: a progression factor
// below 1, whose stake after a lost round is nothing or less (a prog of 1
// stakes one base unit again at level 2 and doubles from level 3, so the
// stake still grows until a limit ends the run), and a pause length whose
// seconds cannot be counted.
void check_settings(const RunSettings& number);

}  // namespace orvanta::live_internal

#endif  // ORVANTA_STRATEGY_LIVE_INTERNAL_RUN_CHECKS_H_
