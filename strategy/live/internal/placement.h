// Street choice and bet placement: each round bets the same stake,
// bet_amount / 10, on ten of the twelve streets, all but the two hit most
// recently, and lays it out with chips, the repeat button and the double
// button according to where the run stands in its progression.
//
// The placement rule, first match wins (A the stake per street, U the base
// unit, n the stake per street in base units; a "paused" round lost the
// table's previous bets except on "Instant Roulette"):
//   repeat, double, Level 2   repeat, doublings up to prog units, chips for
//                             the rest; paused off "Instant Roulette": chips A
//   repeat, not double        chips U, doublings, chips for the rest of n
//   repeat, double, Level > 2 repeat and one doubling; paused off "Instant
//                             Roulette": as the row above
//   not repeat, not double    chips A (the first round of a series, and a
//                             series whose table bets a pause on "Stake_us"
//                             cleared: nothing is left to repeat, so the
//                             whole stake is laid out from chips)
//   anything else             nothing is placed

#ifndef ORVANTA_STRATEGY_LIVE_INTERNAL_PLACEMENT_H_
#define ORVANTA_STRATEGY_LIVE_INTERNAL_PLACEMENT_H_

#include <vector>

#include "strategy/live/internal/run_state.h"
#include "strategy/rules/streets.h"

namespace orvanta::live_internal {

inline constexpr double kChipSeconds = 0.1;
inline constexpr double kRepeatSeconds = 0.4;
inline constexpr double kInstantRepeatSeconds = 0.2;
inline constexpr double kDoubleSeconds = 0.2;
inline constexpr double kStakeUsDoubleSeconds = 0.5;

// The two streets left out after the latest result: position 1 holds the
// street hit most recently, position 0 the one before. A result of 0 or in
// the street at position 1 changes nothing. Throws std::out_of_range when
// fewer than two streets are known.
std::vector<Street> update_last_two(const std::vector<Street>& last_two_strts_hit, int result);

// Street choice: observes the table afresh on the first round and after a
// pause, otherwise updates the two streets from the latest result; sets
// `streets` (ten, ascending) and `last_two_strts_hit`.
void choose_streets(RunState& state);

// Lays `amount` on each of the streets: the host's best combination of
// chips, each chip selected once and then placed count times per street,
// 0.1 s after every chip; returns what the chips laid per street. In the
// first round, chips that do not make the amount are refused before the
// first is selected (check_first_chips_make, run_checks.h); later they are
// laid as answered.
double place_chips(RunState& state, double amount);

// Presses the double button k times, 0.2 s after each press; on "Stake_us"
// 0.5 s before and after each press.
void double_bets(RunState& state, long long k);

// One step of a placement: chips of `amount` on each street, the repeat
// button and then `wait` seconds, `count` doublings as double_bets makes
// them, or one press of the double button without a wait.
struct PlacementStep {
  enum class Kind { kChips, kRepeat, kDoubles, kDoubleOnce };
  Kind kind;
  double amount = 0;
  long long count = 0;
  double wait = 0;
};

// The placement rule above as steps, for the run's level, stake and table
// with the given flags; `can_repeat` false when the table has lost its
// previous bets (a pause). Asks nothing of the host.
std::vector<PlacementStep> placement_plan(const RunState& state, RunState::Flags flags,
                                          bool can_repeat);

// The stake per street that `plan` lays, rounded as the table counts it,
// when the table makes every amount it is asked for exactly, lays nothing
// for an amount of zero or less, and its repeat button lays `repeated` per
// street again.
double laid_per_street(const std::vector<PlacementStep>& plan, double repeated);

// What the next round's placement will lay per street, with the pause that
// round will make; the larger of the two possible layouts when that depends
// on the streets a fresh observation finds.
double next_round_laid(const RunState& state);

// The placement rule above, acted on the table; records in
// `laid_per_street` what it laid as clicked: the chips the host answered,
// the repeat button laying `repeated_per_street`, each doubling doubling
// what lies. A state that matches no case lays nothing.
void place_bet(RunState& state);

}  // namespace orvanta::live_internal

#endif  // ORVANTA_STRATEGY_LIVE_INTERNAL_PLACEMENT_H_
