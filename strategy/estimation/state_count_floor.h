// The state-count floor of a run: a number of states (balance,
// initial_balance_1, Level) from which a spin is played that the run
// certainly has, worked out from its stakes alone in a time that does not
// grow with the amounts. The exact odds (exact_odds.h) refuse with it, at
// once, a run far beyond their state limit, or one whose states are
// unbounded, before any of their work.

#ifndef ORVANTA_STRATEGY_ESTIMATION_STATE_COUNT_FLOOR_H_
#define ORVANTA_STRATEGY_ESTIMATION_STATE_COUNT_FLOOR_H_

#include "strategy/estimation/simulated_run.h"

namespace orvanta {

// The floor: 0 when the run plays no spin, +inf when its states are
// unbounded (no loss limit, or a goal that is never reached while every
// high-water mark leads to a higher one).
//
// It counts a part of the states that can be told apart in whole cents: the
// series whose marks a run of won first spins reaches, and within each the
// states of the walks that win at most once at each level before losing
// there. So it may lie several times below the true count, never above it.
double state_count_floor(const RunLimits& limits);

// state_count_floor over the first `most_series` of those series at most,
// the lowest marks first (with 1: what the series of the starting balance
// alone holds at least).
double state_count_floor_of_series(const RunLimits& limits, double most_series);

}  // namespace orvanta

#endif  // ORVANTA_STRATEGY_ESTIMATION_STATE_COUNT_FLOOR_H_
