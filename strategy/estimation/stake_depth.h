// How deep a live run's losing runs go: the exact chance that its stake ever
// reaches each level of the progression, the largest stake of each level
// and the balance it needs, and the expected longest run of rounds lost in a
// row, on a fair single-zero wheel.
//
// A run is cut at its won rounds. From the state a won round leaves (or the
// run's start) the rounds lost in a row follow one path, Level by Level,
// until a round is won or the run stops; so the state after each won round
// is a node, and what a run did before it is summed up by the chance that
// it has not yet played a round at each level, nor lost k rounds in a row
// (a chance for every level and every k, carried together). Within a series
// (one high-water mark) the nodes come in rising order of (Level, balance,
// stake), since a won round below the mark raises the balance and a lost
// one the Level; the series come in rising order of their marks, and a
// return to a series' own start is summed in closed form. The arithmetic is
// the live money path's own (live_money.h), states told apart by the exact
// bits of their amounts, as in live_odds.
//
// The series are solved each on its own, per unit of the chance of starting
// it (on the threads of options.for_each when given), and the chances are
// then passed on from the lowest mark up in a fixed order: the answer does
// not depend on the threads.

#ifndef ORVANTA_STRATEGY_ESTIMATION_STAKE_DEPTH_H_
#define ORVANTA_STRATEGY_ESTIMATION_STAKE_DEPTH_H_

#include <cstdint>
#include <functional>
#include <vector>

#include "strategy/estimation/exact_odds.h"
#include "strategy/rules/live_money.h"

namespace orvanta {

struct LevelReach {
  long long level;
  double chance;          // a run plays at least one round at this level
  double largest_stake;   // the largest stake of a round at this level
  double balance_needed;  // the least balance that plays it: the loss floor plus that stake
};

struct StakeDepth {
  // Level 1 to the deepest level a run can play a round at; empty when a run
  // plays no round.
  std::vector<LevelReach> levels;
  // losing_runs[k - 1]: the chance that a run loses k rounds in a row at
  // least once, k from 1 to the longest losing run a run can have.
  std::vector<double> losing_runs;
  double expected_longest_losing_run = 0;  // the sum of losing_runs
  std::uint64_t states = 0;  // rounds from which the work went on, counted as it walked them
  std::uint64_t series = 0;  // high-water marks at a series start
};

struct StakeDepthOptions {
  // The most rounds the work may walk before it refuses.
  std::uint64_t max_states = 50'000'000;
  // Where the series are solved (the command's pool); unset: one after the
  // other on the calling thread. The answer is the same either way, to the
  // last bit.
  ForEachIndex for_each;
};

// Called after each wave of series, from the calling thread: the series
// solved and the states walked so far.
using StakeDepthProgressFn = std::function<void(std::uint64_t series, std::uint64_t states)>;

// The depth of a run under `rule` (as live_rule makes it). Throws
// std::length_error, naming the limit, once the work passes
// options.max_states states.
StakeDepth stake_depth(const LiveMoneyRule& rule, const StakeDepthOptions& options,
                       const StakeDepthProgressFn& progress = {});
StakeDepth stake_depth(const LiveMoneyRule& rule, std::uint64_t max_states);

}  // namespace orvanta

#endif  // ORVANTA_STRATEGY_ESTIMATION_STAKE_DEPTH_H_
