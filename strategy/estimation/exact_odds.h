// Exact odds of a simulated run: the probability that one run reaches its
// goal on a fair single-zero wheel (a won spin with chance 30/37), without
// sampling noise, and what a run costs on average.
//
// The run is followed through its states (balance, initial_balance_1,
// Level) with the very stakes, credits and continuation thresholds of
// StakeLadder and the double arithmetic of play_simulated_run, and states
// are told apart by the exact bits of their balances. So the probability is
// the value to which the sampled percentage converges, not an approximation
// of it (up to the rounding of the probability sums themselves).
//
// A series begins with Level 1 and the balance at its high-water mark, so a
// series is named by that mark alone, and a won spin that leaves a series
// always starts one with a strictly higher mark. Within a series the states
// form a graph without cycles apart from a won spin whose stake and credit
// are equal (stakes of 0.00, 0.01 and 0.02): such a spin leaves the state
// as it was, which is solved in closed form. Every walk over states uses an
// explicit stack.
//
// What a series gives is in proportion to the chance of starting it: per
// unit of that chance, the chance of each end within it, its spins, and the
// chance of starting each series it leads to. So every series is solved on
// its own, the series in rounds of the lowest marks not yet solved (on the
// threads of options.for_each when given), and the chances are then passed
// on from the lowest mark up, in a fixed order: the answer does not depend
// on the threads. The chances of the series below the lowest mark not yet
// solved are known, and are passed on while the next round is solved.
//
// Memory held at once is the series of one round being solved plus, for
// every series solved whose chance is not passed on yet, what it gives and
// the marks it leads to, and for every series its mark; the time grows
// with the whole state count, which `max_states` bounds. Before any of that
// work, a count that the run's states cannot fall below (state_count_floor,
// in state_count_floor.h) refuses at once a run beyond the limit, or one
// whose states are unbounded.

#ifndef ORVANTA_STRATEGY_ESTIMATION_EXACT_ODDS_H_
#define ORVANTA_STRATEGY_ESTIMATION_EXACT_ODDS_H_

#include <cstddef>
#include <cstdint>
#include <functional>

#include "strategy/estimation/simulated_run.h"
#include "strategy/rules/ten_street_bet.h"

namespace orvanta {

// About ten seconds of work. The memory held is far smaller: one series at a
// time (a few megabytes at this size).
inline constexpr std::uint64_t kDefaultMaxStates = 100'000'000;

// Calls task(i) for every i below count and returns when all have
// returned, in any order and on any threads; the first exception of a task
// is rethrown. The computation itself starts no thread: a caller that has
// threads (the orvanta command's pool) passes them in here.
using ForEachIndex =
    std::function<void(std::size_t count, const std::function<void(std::size_t)>& task)>;

struct ExactOddsOptions {
  // The most states (balance, initial_balance_1, Level) from which a spin
  // is played that the computation may visit before it refuses.
  std::uint64_t max_states = kDefaultMaxStates;
  // Where the series are solved; unset: one after the other on the calling
  // thread. The answer is the same either way, to the last bit.
  ForEachIndex for_each;
  // Whether a round of series too small to share (some milliseconds on one
  // thread, by the states of the series before it) is spread over
  // for_each all the same, as the tests of the threads' work do; else it
  // stays on the calling thread.
  bool share_small_work = false;
};

struct ExactOdds {
  double goal_probability;        // the run ends at or above its target
  double floor_probability;       // the run stops because the next stake
                                  // could take it below the loss floor
  double expected_final_balance;  // mean balance at the end of a run
  double expected_loss;           // initial_balance - expected_final_balance
  double expected_spins;          // mean number of spins of a run
  double largest_stake;           // the largest stake a run can play; 0 if none
  std::size_t largest_level;      // its Level; 0 when no spin is played
  std::uint64_t states;           // states from which a spin is played
  std::uint64_t series;           // distinct high-water marks at a series start
  std::uint64_t peak_bytes;       // most memory the tables held at once
};

struct ExactOddsProgress {
  enum class Phase { kExploring, kSolving };
  Phase phase;
  std::uint64_t states;        // states found so far
  std::uint64_t series_done;   // series explored (kExploring) or solved
  std::uint64_t series_total;  // series known so far
  double covered;              // share of the way from the starting
                               // balance to the target that the marks
                               // explored so far cover (kExploring)
};

using ExactOddsProgressFn = std::function<void(const ExactOddsProgress&)>;

// The exact odds of a run with these amounts, rounded as a run rounds them.
// Throws std::invalid_argument for the amounts RunLimits refuses, and
// TooManyStates (strategy/rules/errors.h), naming the limit and what would fit, when the run has
// more than options.max_states states: at once when state_count_floor
// passes the limit, else as soon as the work finds one state too many.
// `progress`, when set, is called now and then from the calling thread.
// A refusal comes at the end of a round of series, the same on any
// threads.
ExactOdds exact_odds(const RunLimits& limits, const ExactOddsOptions& options = {},
                     const ExactOddsProgressFn& progress = {});

ExactOdds exact_odds(double base_unit, double initial_balance, double goal, double max_loss,
                     const ExactOddsOptions& options = {},
                     const ExactOddsProgressFn& progress = {});

}  // namespace orvanta

#endif  // ORVANTA_STRATEGY_ESTIMATION_EXACT_ODDS_H_
