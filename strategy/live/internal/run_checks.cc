/*
 * Holds the run's refusals at three moments. Amounts and settings are checked before play, partly
 * by a trial of the first round with the same money functions the loop uses. The chips answered
 * for the first stake are summed and compared with the amount asked for. At the close of betting,
 * the stakes the host reports are compared street by street with what the placement recorded. Each
 * refusal is an exception, so it ends the run.
 */
#include "strategy/live/internal/run_checks.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>

#include "strategy/rules/live_money.h"
#include "strategy/rules/money.h"
#include "strategy/rules/number_text.h"

namespace orvanta::live_internal {

namespace {

std::string round_text(const RunState& state) { return "round " + std::to_string(state.spin); }

}  // namespace

void check_amounts(double base_unit, double initial_balance, double goal, double max_loss) {
  check_live_amounts(base_unit, initial_balance, goal, max_loss);
  // A run that its amounts end before the first round ends as it would:
  // the base unit is never staked.
  LiveMoneyRule rule = live_money_rule(base_unit, 1, false, initial_balance, goal, max_loss,
                                       std::numeric_limits<double>::infinity());
  // The trial needs the same loss limit as start_up gives the run; with the raw one it could judge
  // the first round differently from the loop.
  rule.max_loss = live_loss_limit_on_table(rule.initial_balance, rule.max_loss);
  const LiveMoney start = live_money_start(rule);
  if (live_round_allowed(rule, start.balance, start.bet_amount, start.bet_amount)) {
    check_live_base_unit_cents(base_unit);
  }
}

void check_settings(const RunSettings& number) {
  check_live_prog(number.prog);
  // The limit is divided, not the minutes multiplied, so the test itself cannot overflow:
  // 153722867280912930 minutes still pass, one more is refused.
  if (number.pause_time > std::numeric_limits<long long>::max() / 60 ||
      number.pause_time < std::numeric_limits<long long>::min() / 60) {
    throw std::invalid_argument("pause_time of " + std::to_string(number.pause_time) +
                                " minutes is more seconds than the countdown can count");
  }
}

void check_settings(const RunSettings& number, const HostSettings& extra) {
  if (!extra.real_prog) return check_settings(number);
  check_live_real_prog(*extra.real_prog);
  RunSettings whole = number;
  whole.prog = 1;  // the real prog stands for it, checked above
  check_settings(whole);
}

double chips_made(const std::vector<ChipCount>& chips) {
  double made = 0;
  for (const ChipCount& entry : chips) made += entry.value * static_cast<double>(entry.count);
  return round2(made);
}

void check_first_chips_make(const RunState& state, double amount,
                            const std::vector<ChipCount>& chips) {
  // An amount of zero or less wants nothing, so an empty answer, whose sum is 0, passes.
  const double wanted = amount > 0 ? round2(amount) : 0;
  const double made = chips_made(chips);
  if (made == wanted) return;
  throw std::invalid_argument("base_unit " + shortest_text(state.base_unit) +
                              " cannot be staked on this table: its chips for the stake of " +
                              cents_text(amount) + " per street make " + cents_text(made));
}

void check_table_holds_the_stake(RunState& state) {
  const std::optional<StreetStakes> on_table = state.table_services().stakes_on_streets();
  if (!on_table) return;
  for (std::size_t k = 0; k < on_table->size(); ++k) {
    const bool bet_on = std::find(state.streets.begin(), state.streets.end(),
                                  static_cast<Street>(k)) != state.streets.end();
    // Streets left out must hold exactly 0, so a chip lying on one of them fails the round as
    // surely as a short stake does.
    const double staked = bet_on ? state.laid_per_street : 0;
    const double holds = round2((*on_table)[k]);
    if (holds == staked) continue;
    throw std::runtime_error(
        round_text(state) + ": at the close of betting the table holds " + cents_text(holds) +
        " on street " + std::to_string(k + 1) + ", where the run staked " + cents_text(staked) +
        "; the round is not settled, the run's account would part from the table's");
  }
}

}  // namespace orvanta::live_internal
