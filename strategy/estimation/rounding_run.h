// The simulated run as the rule states it: every debit rounded, every
// comparison made on the double balance. The whole-cents loop hands a run
// that passes every level it counts over to it.

#ifndef ORVANTA_STRATEGY_ESTIMATION_ROUNDING_RUN_H_
#define ORVANTA_STRATEGY_ESTIMATION_ROUNDING_RUN_H_

#include <cstddef>

#include "strategy/estimation/stake_ladder.h"
#include "strategy/rules/money.h"
#include "strategy/rules/ten_street_bet.h"

namespace orvanta {

// The rest of a run from (balance, initial_balance_1, level) with the
// rounding of every debit, as the rule states it.
template <class Source>
bool play_rounding_from(Source& source, StakeLadder& ladder, double target, double balance,
                        double initial_balance_1, std::size_t level) {
  const StakeLadder::Step* step = &ladder.at(level);
  while (balance >= step->threshold && balance < target) {
    const auto result = source.spin_wheel();
    balance = round2(balance - step->stake);
    if (is_winning_pocket(result)) {
      balance = balance + step->credit;
      if (balance > initial_balance_1) {
        initial_balance_1 = balance;
        level = 1;
        step = &ladder.at(level);
      }
    } else {
      step = &ladder.at(++level);
    }
  }
  return balance >= target;
}

}  // namespace orvanta

#endif  // ORVANTA_STRATEGY_ESTIMATION_ROUNDING_RUN_H_
