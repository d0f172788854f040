// The ceiling: the largest chance of reaching the goal before the floor
// that any way of staking could reach at the same table, with the same
// balance, goal and loss limit, beside which the strategy's own chance can
// be judged. The wheel keeps 1 in 37 of every amount staked on any of its
// bets, so no staking system beats this figure; a fair game would give the
// fair bound (balance - floor) / (target - floor), and every ceiling lies
// below it.
//
// Two ceilings:
// - on the strategy's bet: the same stake on ten streets (won on 30 of 37
//   pockets, a net gain of twice the stake per street, a loss of ten times
//   it), in whole base units per street, each round's ten stakes covered by
//   the balance above the floor and each within the table's limit per
//   street;
// - on any one bet of the single-zero wheel: in each round, whole base units
//   on one of straight up (35:1), split (17:1), street (11:1), corner (8:1),
//   six line (5:1), dozen or column (2:1) or even money (1:1), covered by the
//   balance above the floor, with no other limit.
// The floor is never below zero: a loss limit above the balance is the
// balance. The goal is met at a balance at or above balance + goal.
//
// How it is worked out. The balance moves in whole base units, so the
// states are the units above the floor, 0 to the first one at the target
// (whatever lies between the floor and the balance below a whole unit never
// changes). A round can go up and down again, so the states have cycles and
// the best chance is found by iteration, policy iteration here:
//   1. start from bold play (the largest allowed stake, but no more than one
//      won round needs to reach the target);
//   2. work out exactly what the current policy gives: Gauss-Seidel sweeps
//      over the states, alternating in direction, until a sweep changes no
//      value by more than 1e-15;
//   3. an improving sweep: at every state, the best chance over every
//      allowed bet and stake given the values of step 2; the policy to
//      follow next takes the smallest stake that gives that best, the policy
//      reported the smallest stake within 1e-12 of it (between equal
//      stakes, the first bet in the order above);
//   4. stop when that sweep changes no value by more than 1e-15 and the
//      reported policy no longer changes; otherwise go on at step 2 with the
//      policy to follow.
// The answer is the best chance of the last improving sweep at the start.
// Stakes larger than one won round needs to reach the target are never
// looked at: more money never lowers the best chance (a larger balance can
// stake as a smaller one does), so such a stake is never better than the
// one that just reaches the target, and never the smallest within 1e-12.
// The improving sweep looks at the stakes in windows (1024 stakes, halved
// down to 128, which are worked out one by one) and skips a window whose
// bound cannot reach the best found so far: the values less the fair game's
// line (1 / target a unit), vary little, so the bound is the line at
// the window's first stake (every bet favours the house, so the line falls
// with the stake) plus the largest deviation from it after a won and after
// a lost round over the window, plus a margin above all rounding. A skipped
// window changes neither the best nor either policy. Every state of the
// improving sweep is worked out from the values of step 2 alone, so the
// sweep (and the filling of the tables it reads) may be spread over
// threads (options.for_each) and the answer is the same to the last bit on
// any number of them; the other steps run on the calling thread.
//
// Expected loss and expected rounds are those of the final policy (also by
// Gauss-Seidel sweeps to 1e-15, relative for the rounds).

#ifndef ORVANTA_STRATEGY_ESTIMATION_CEILING_H_
#define ORVANTA_STRATEGY_ESTIMATION_CEILING_H_

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "strategy/estimation/exact_odds.h"
#include "strategy/rules/live_money.h"

namespace orvanta {

// A bet as the ceiling plays it: `winning_pockets` of 37 win; a stake of s
// units gains win * s net on a won round and loses loss * s on a lost one,
// and needs loss * s units above the floor.
struct WheelBet {
  std::string_view name;
  int winning_pockets;
  int win;
  int loss;
};

// The ten streets of the strategy, s units per street.
inline constexpr WheelBet kTenStreets{"ten streets", 30, 2, 10};

// The single bets of the wheel, in the order in which equal stakes are
// taken, a stake in units on one bet.
inline constexpr WheelBet kSingleBets[] = {
    {"straight up", 1, 35, 1}, {"split", 2, 17, 1},   {"street", 3, 11, 1},
    {"corner", 4, 8, 1},       {"six line", 6, 5, 1}, {"dozen or column", 12, 2, 1},
    {"even money", 18, 1, 1},
};

// A few seconds of any-bet work on fifteen cores (about one at 60000
// states): the work of an improving sweep grows with the square of the
// states.
inline constexpr std::uint64_t kDefaultCeilingMaxStates = 100'000;

struct CeilingOptions {
  // The most balance states (units from the floor to the target) the
  // computation takes on; more are refused at once.
  std::uint64_t max_states = kDefaultCeilingMaxStates;
  // Where the improving sweeps are spread; unset: the calling thread. The
  // answer is the same either way, to the last bit.
  ForEachIndex for_each;
};

// A ceiling on whole units: state j is j units above the floor, the target
// is reached at `target` units or more, and the run starts at `start`.
struct CeilingGrid {
  std::int64_t start;
  std::int64_t target;
  // The most units of one stake (the limit per street); -1: none.
  std::int64_t max_stake = -1;
};

// The best chance and the policy at every state of a grid.
struct GridCeiling {
  // Indexed by state, 0 to target: the best chance, the policy's stake in
  // units (0 where no round is played) and the index of its bet in the bets
  // given, its expected rounds and its expected final state.
  std::vector<double> chance;
  std::vector<std::int64_t> stake;
  std::vector<int> bet;
  std::vector<double> rounds;
  std::vector<double> final_state;
  int improving_sweeps = 0;  // step 3's sweeps, the last one included
};

// The ceiling over `bets` on a grid. Throws std::invalid_argument for a
// grid whose start or target is below zero or whose start is past the
// target, or with no bets; std::length_error when target + 1 passes
// options.max_states; std::runtime_error if the iteration does not settle
// (it always has in the tests).
GridCeiling grid_ceiling(const CeilingGrid& grid, std::span<const WheelBet> bets,
                         const CeilingOptions& options = {});

// The amounts of a run, as the run rounds them (round2), and the table's
// limit on the stake per street (HUGE_VAL: none).
struct CeilingAmounts {
  double base_unit;
  double initial_balance;
  double goal;
  double max_loss;
  double max_street;
};

// The amounts of a live rule.
CeilingAmounts ceiling_amounts(const LiveMoneyRule& rule);

struct Ceiling {
  double chance;               // from 0 to 1
  double first_stake;          // in the currency: per street on the ten
                               // streets, on the one bet otherwise; 0
                               // when no round is played
  std::string_view first_bet;  // the bet of the first round ("" if none)
  double expected_loss;        // initial balance - expected final balance
  double expected_rounds;      // of the policy that reaches `chance`
  std::uint64_t states;        // balance states, floor to target
  int improving_sweeps;
};

// The ceilings of a run with these amounts. Both throw
// std::invalid_argument for a base unit that is not a whole number of
// cents above zero, NaN in an amount or an infinite initial balance;
// std::length_error, naming the limit, for an infinite goal or more states
// than options.max_states, before any work. A goal met before the first
// spin gives a chance of 1 and no round.
Ceiling ceiling_on_ten_streets(const CeilingAmounts& amounts, const CeilingOptions& options = {});
Ceiling ceiling_on_any_bet(const CeilingAmounts& amounts, const CeilingOptions& options = {});

// (balance - floor) / (target - floor), the floor never below zero; 1 for a
// goal met at the start.
double fair_bound(double initial_balance, double goal, double max_loss);

}  // namespace orvanta

#endif  // ORVANTA_STRATEGY_ESTIMATION_CEILING_H_
