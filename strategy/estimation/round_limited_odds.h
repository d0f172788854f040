// The odds of a run within a number of rounds: the exact chance that it has
// ended in each way after at most N rounds, or is still playing, and the
// mean balance in each case, on a fair single-zero wheel.
//
// The chance of every state (balance, high-water mark, Level and, for the
// live rule, the stake) is carried forward one round at a time: a round from
// a state leads to its won and its lost state with the chances 30/37 and
// 7/37, and a state from which no round is played is an end of the run.
// States are told apart by the exact bits of their amounts, and every round
// is played with the rule's own arithmetic (StakeLadder and the rounding run
// for the described rule, live_money.h for the live one), so that as N grows
// the chances reach those of exact_odds and live_odds.
//
// The work is the states from which a round is played, counted once in
// every round they are played in: at most N times the run's states. It is
// bounded by `max_states`. A run whose every path has ended before N rounds
// stops there, with nothing still playing. One thread; the sums are taken in
// a fixed order, so the answer is the same on every call.

#ifndef ORVANTA_STRATEGY_ESTIMATION_ROUND_LIMITED_ODDS_H_
#define ORVANTA_STRATEGY_ESTIMATION_ROUND_LIMITED_ODDS_H_

#include <cstdint>
#include <functional>

#include "strategy/estimation/simulated_run.h"
#include "strategy/rules/live_money.h"

namespace orvanta {

// The most rounds that --max-rounds takes: far more than any run that fits
// a state limit plays to reach its figures without a limit.
inline constexpr long long kMostRoundLimit = 1'000'000'000;

// One way for a run to stand after the rounds: its chance, and the mean
// balance of the runs that stand so (0 when the chance is 0).
struct RoundsEnd {
  double chance = 0;
  double expected_balance = 0;
};

struct RoundLimitedOdds {
  long long max_rounds = 0;
  // The rounds carried forward: max_rounds, or fewer when every run had
  // ended before.
  long long rounds_worked = 0;
  // Ended within the rounds. For the described rule `won` is the goal
  // reached and `lost` every other end (stopped by the loss floor); `tied`
  // and `table_limit` are 0.
  RoundsEnd won, lost, tied, table_limit;
  RoundsEnd playing;               // still playing after max_rounds rounds
  double expected_rounds = 0;      // mean rounds played, at most max_rounds
  std::uint64_t state_rounds = 0;  // the work: states times the rounds they are played in
};

// Called after each round carried forward: the rounds done, and the work so
// far (states times the rounds they were played in).
using RoundsProgressFn = std::function<void(long long rounds, std::uint64_t state_rounds)>;

// Refuses, with std::invalid_argument, a round limit below 1 or above
// kMostRoundLimit.
void check_round_limit(long long max_rounds);

// The described rule (prog 3, "Agressive", no table limit) within
// `max_rounds` rounds. Throws std::invalid_argument for a bad round limit,
// std::length_error, naming the limit, once the work passes `max_states`,
// and the refusal of exact_odds for a run that passes the levels whose
// stakes can be worked out.
RoundLimitedOdds round_limited_odds(const RunLimits& limits, long long max_rounds,
                                    std::uint64_t max_states,
                                    const RoundsProgressFn& progress = {});

// The live rule (as live_rule makes it) within `max_rounds` rounds; the
// same refusals.
RoundLimitedOdds live_round_limited_odds(const LiveMoneyRule& rule, long long max_rounds,
                                         std::uint64_t max_states,
                                         const RoundsProgressFn& progress = {});

}  // namespace orvanta

#endif  // ORVANTA_STRATEGY_ESTIMATION_ROUND_LIMITED_ODDS_H_
