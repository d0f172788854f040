/*
 * Turns a run's raw amounts, prog and mode into a checked LiveMoneyRule, and passes such a rule to
 * the chain computation, which does all the work on the odds. The checks throw before any rule is
 * built.
 */
#include "strategy/estimation/live_odds.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include "strategy/estimation/internal/live_chain.h"
#include "strategy/rules/bet_sizing.h"
#include "strategy/rules/money.h"

namespace orvanta {

LiveMoneyRule live_rule(double base_unit, long long prog, std::string_view mode,
                        double initial_balance, double goal, double max_loss, double max_street) {
  check_live_amounts(base_unit, initial_balance, goal, max_loss);
  check_live_prog(prog);
  // The match is exact, case included. Past this check, a mode that is not kConservative can only
  // be kAgressive, so one bool carries it below.
  if (mode != kAgressive && mode != kConservative) {
    throw std::invalid_argument("mode must be \"Agressive\" or \"Conservative\", got \"" +
                                std::string(mode) + "\"");
  }
  // Only NaN is refused here; an infinite limit passes this test.
  if (std::isnan(max_street)) {
    throw std::invalid_argument("the table's limit per street must be a number, not NaN");
  }
  check_live_odds_base_unit(base_unit);
  return live_money_rule(base_unit, prog, mode == kConservative, initial_balance, goal, max_loss,
                         max_street);
}

void check_live_odds_base_unit(double base_unit) {
  // 0.25 equals its rounded self and passes; 0.125 rounds to a different value and throws.
  if (round2(base_unit) != base_unit) {
    throw std::invalid_argument(
        "the exact odds of the live rule need a base unit of whole cents: with other base "
        "units the table lays more than the stake in some rounds");
  }
}

LiveOdds live_odds(const LiveMoneyRule& rule, const LiveOddsOptions& options,
                   const LiveOddsProgressFn& progress) {
  return estimation_internal::live_chain_odds(rule, options, progress);
}

LiveOdds live_odds(const LiveMoneyRule& rule, std::uint64_t max_states) {
  // The empty for_each keeps the work on the calling thread; true asks for the final balances.
  return live_odds(rule, LiveOddsOptions{max_states, {}, true, false});
}

}  // namespace orvanta
