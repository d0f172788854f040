// The refusals of the exact odds: the TooManyStates each throws when a
// run has more states than the computation may visit, or stakes that cannot
// be worked out, with a message that names the limit and what would fit.
// The texts are the system's own and are relied on word for word (the
// orvanta command shows them as they are).

#ifndef ORVANTA_STRATEGY_ESTIMATION_INTERNAL_EXACT_ODDS_REFUSAL_H_
#define ORVANTA_STRATEGY_ESTIMATION_INTERNAL_EXACT_ODDS_REFUSAL_H_

#include <cstdint>

#include "strategy/estimation/simulated_run.h"

namespace orvanta::estimation_internal {

// Before any work: throws when state_count_floor(limits) passes
// `max_states`, naming an unbounded count's cause (no loss limit, a goal
// never reached), else the count, whether the first series alone passes the
// limit, and the least limit that would fit. Returns when the floor fits.
void refuse_unless_floor_fits(const RunLimits& limits, std::uint64_t max_states);

// During the work: the run has more than `max_states` states, `states` of
// them found when the series whose marks cover `share` of the way from the
// starting balance to the target were explored; `first_series`: none was
// explored yet. From these it estimates the whole count, and the limit,
// goal or loss limit that would fit.
[[noreturn]] void refuse_too_many_states(const RunLimits& limits, std::uint64_t max_states,
                                         std::uint64_t states, double share, bool first_series);

// The run may lose at level kLevelsInRange, past which its stakes cannot be
// worked out (find_bet_amount overflows).
[[noreturn]] void refuse_beyond_levels_in_range();

}  // namespace orvanta::estimation_internal

#endif  // ORVANTA_STRATEGY_ESTIMATION_INTERNAL_EXACT_ODDS_REFUSAL_H_
