// What a live run tells as it plays: its start with the money rule it plays
// by, a round staked, a round settled with its money, a
// pause with its length, the end with what stopped the loop. The run calls
// its observer where the thing happens; nothing outside the run follows its
// money again or guesses an event from the table's calls.

#ifndef ORVANTA_STRATEGY_LIVE_LIVE_EVENTS_H_
#define ORVANTA_STRATEGY_LIVE_LIVE_EVENTS_H_

#include <optional>
#include <string_view>

#include "strategy/rules/live_money.h"

namespace orvanta {

// The start of a run, once, before its first round (and before the table
// is waited for): the money rule it plays by, its amounts rounded, the floor
// on the table and the stake of level 2 from the host's prog. Whoever needs
// the run's rule takes this one rather than making its own.
struct RunStarted {
  LiveMoneyRule rule;
};

// A round staked: its placement laid in full and debited, before betting
// closes and its spin is settled. Its SettledRound follows unless the run
// stops first; a round that laid nothing is not staked.
struct StakedRound {
  long long round;  // the number its SettledRound has
  double staked;    // what the placement laid over the ten streets
  double balance;   // the run's balance after the debit
};

// A settled round, once the run has moved its money.
struct SettledRound {
  long long round;  // 1 for the run's first settled round
  int result;
  bool won;
  // What the placement laid over the ten streets: debited, and paid twelve
  // tenths of when won. With chips that make every amount, the rule's stake.
  double staked;
  double rule_stake;  // the money rule's stake of the round, rounded
  long long level;    // the Level the round was played at
  double balance;     // the run's balance afterwards
  LiveMoney money;    // the money state afterwards, as the next round starts
};

// A pause as it begins, after `after_round` settled rounds.
struct PauseBegun {
  long long after_round;
  // How long it counts down: pause_time minutes with the statistics
  // window, else nothing (a pause without the window does not wait).
  long long seconds;
};

// The end of a run whose loop ended, before its records go to the host.
struct RunEnded {
  std::string_view outcome;  // kWon, kLost, kTied or kTableLimit itself
  // The loop's test that failed (live_money.h); none only for an end
  // reached otherwise than by the loop.
  std::optional<LoopEnd> loop_end;
  long long rounds;  // settled
  double balance;
  // The amounts the run played with (rounded, the floor on the table) and
  // the stake of the round it did not play.
  LiveMoneyRule rule;
  LiveMoney money;
};

// Told of a run's events; each does nothing unless overridden. Whatever an
// observer throws ends the run as a host failure does.
class LiveObserver {
 public:
  virtual ~LiveObserver() = default;
  virtual void run_started(const RunStarted&) {}
  virtual void round_staked(const StakedRound&) {}
  virtual void round_settled(const SettledRound&) {}
  virtual void pause_begun(const PauseBegun&) {}
  virtual void run_ended(const RunEnded&) {}
};

}  // namespace orvanta

#endif  // ORVANTA_STRATEGY_LIVE_LIVE_EVENTS_H_
