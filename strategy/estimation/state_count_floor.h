// The state-count floor of a run: a number of states (balance,
// initial_balance_1, Level) from which a spin is played that the run
// certainly has, worked out from its stakes alone within a bounded time
// (some tens of milliseconds at most). The exact odds (exact_odds.h) refuse
// with it, at once, a run beyond their state limit, or one whose states are
// unbounded, before any of their work.

#ifndef ORVANTA_STRATEGY_ESTIMATION_STATE_COUNT_FLOOR_H_
#define ORVANTA_STRATEGY_ESTIMATION_STATE_COUNT_FLOOR_H_

#include "strategy/estimation/simulated_run.h"

namespace orvanta {

// The floor: 0 when the run plays no spin, +inf when its states are
// unbounded (no loss limit, or a goal that is never reached while every
// high-water mark leads to a higher one).
//
// Where every level played gains at least a cent on a won spin, it counts
// the states themselves, series by series in whole cents (within a few
// tens of milliseconds of work; what is left out then is not counted): each
// series' states level by level as sets of deficits below its mark, the
// balances that a won spin leaves a hair off their cents as states of their
// own, and a series for every distinct balance that the won spins leading
// to a mark leave there. It leaves out only a won spin landing on the
// mark's cents exactly and what follows it, which the last bit of the two
// balances decides, so it is the true count but for those. Otherwise, and
// never below that, it counts the states that a part of the structure
// certainly has: the series whose marks a run of won first spins reaches,
// and within each the states of the walks that win at most once at each
// level before losing there. Never above the true count.
double state_count_floor(const RunLimits& limits);

// state_count_floor over the first `most_series` of those series at most,
// the lowest marks first (with 1: what the series of the starting balance
// alone holds at least).
double state_count_floor_of_series(const RunLimits& limits, double most_series);

}  // namespace orvanta

#endif  // ORVANTA_STRATEGY_ESTIMATION_STATE_COUNT_FLOOR_H_
