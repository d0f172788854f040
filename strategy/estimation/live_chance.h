// The chance that a live run ends "Won" from any state it can be in between
// two rounds (after a settled round, before the next one is laid), for the
// live run to show as it plays.
//
// The chain is the one live_odds follows (live_odds.h). At construction
// every series is walked once and what each series start is worth is kept;
// series are few. A state within a series is worth what its two rounds
// lead to, so the first question about a series walks that one series again
// and keeps the worth of every state in it: later questions about it are a
// look-up.

#ifndef ORVANTA_STRATEGY_ESTIMATION_LIVE_CHANCE_H_
#define ORVANTA_STRATEGY_ESTIMATION_LIVE_CHANCE_H_

#include <memory>

#include "strategy/estimation/live_odds.h"
#include "strategy/rules/live_money.h"

namespace orvanta {

class LiveChance {
 public:
  // Works out what the states need (the whole chain, as live_odds does);
  // TooManyStates past options.max_states, as live_odds.
  explicit LiveChance(const LiveMoneyRule& rule, const LiveOddsOptions& options = {});
  ~LiveChance();
  LiveChance(LiveChance&&) noexcept;
  LiveChance& operator=(LiveChance&&) noexcept;

  // The chance from the run's start: live_odds(rule, options).won, to the
  // last bit.
  double at_start() const;
  // The odds from the run's start: live_odds(rule, options), to the last
  // bit but for its final balances (none kept), without working the chain
  // out again.
  const LiveOdds& odds() const;

  // The chance from `money` (balance, high-water mark, Level, bet_amount)
  // as the live money path holds it; for a state where the run has ended,
  // 1 or 0 by its outcome. std::invalid_argument for a state the chain
  // cannot reach.
  double chance(const LiveMoney& money);

 private:
  struct Chain;
  std::unique_ptr<Chain> chain_;
};

}  // namespace orvanta

#endif  // ORVANTA_STRATEGY_ESTIMATION_LIVE_CHANCE_H_
