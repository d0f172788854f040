// The pause step of a round: after every pause-th lost round of the run the
// next round starts with a rest of pause_time minutes, counted down in the
// statistics window, and brings the table back to a state in which the
// round's bet can be placed. The round then observes the table afresh.

#ifndef ORVANTA_STRATEGY_LIVE_INTERNAL_PAUSE_H_
#define ORVANTA_STRATEGY_LIVE_INTERNAL_PAUSE_H_

#include <string>

#include "strategy/live/internal/run_state.h"

namespace orvanta::live_internal {

// One countdown step stands for one second of the pause but waits this long.
inline constexpr double kCountdownStepSeconds = 0.8;
// Black-and-undo clicks keep a long pause's table session alive; they start
// after this many countdown steps.
inline constexpr long long kBlackClickAfterStep = 300;
inline constexpr double kBlackUndoSeconds = 0.2;

// Whether the round pauses: pauses are on, the lost rounds of the run so far
// (Level_pause - 1) are a non-zero multiple of the interval, and the last
// settled round was lost.
bool pause_due(const RunState& state);

// "MM:SS" of the time left, minutes with at least two digits.
std::string timer_label(long long seconds_left);

// The pause step: does nothing unless pause_due; otherwise selects the
// smallest chip, counts down (only with the statistics window; without it
// the pause does not wait), waits for the table to take bets again if
// betting is closed, sets `paused`, clicks the centre, clears `repeat` and
// `double_` on "Stake_us" and waits until the table takes bets (both waits
// RunState::wait_until; a host that waits answers true at once). Throws
// std::invalid_argument when the table reports no chip values.
void pause_step(RunState& state);

}  // namespace orvanta::live_internal

#endif  // ORVANTA_STRATEGY_LIVE_INTERNAL_PAUSE_H_
