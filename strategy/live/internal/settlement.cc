#include "strategy/live/internal/settlement.h"

#include <algorithm>
#include <stdexcept>

#include "strategy/rules/bet_sizing.h"
#include "strategy/rules/money.h"
#include "strategy/rules/streets.h"

namespace orvanta::live_internal {

namespace {

bool is_won(const RunState& state) {
  if (!state.streets_chosen) {
    throw std::runtime_error(
        "a round reached its spin result before any street was chosen: the table did not take "
        "bets when the run began");
  }
  const Street s = find_street(state.result);
  return state.result != 0 &&
         std::find(state.streets.begin(), state.streets.end(), s) != state.streets.end();
}

void settle_won(RunState& state, double staked) {
  state.pause_possibility = false;
  state.balance = round2(state.balance + round2((12 * staked) / 10));
  if (state.balance >= state.initial_balance_1) {
    state.initial_balance_1 = state.balance;
    state.Level = 1;
    state.bet_amount = round2(10 * state.base_unit);
    state.repeat = false;
    state.double_ = false;
    return;
  }
  if (state.number.option == kConservative) {
    state.bet_amount = conservative_recovery(state.bet_amount, state.base_unit,
                                             state.initial_balance_1, state.balance);
  }
  state.repeat = true;
  state.double_ = false;
}

void settle_lost(RunState& state) {
  state.pause_possibility = true;
  ++state.Level;
  ++state.Level_pause;
  if (state.Level == 2) {
    // In doubles, as the rule is written: ten times a large prog does not
    // fit a whole number.
    state.bet_amount = round2((10 * static_cast<double>(state.number.prog)) * state.base_unit);
  } else {
    state.bet_amount = round2(2 * state.bet_amount);
  }
  state.repeat = true;
  state.double_ = true;
}

}  // namespace

double staked_amount(const RunState& state) {
  const double laid = state.placed ? round2(10 * state.laid_per_street) : 0;
  return laid > round2(state.bet_amount) ? laid : state.bet_amount;
}

double conservative_recovery(double bet_amount, double base_unit, double initial_balance_1,
                             double balance) {
  const double Delta = round2(initial_balance_1 - balance);
  if (!(Delta < round2((2 * bet_amount) / 10))) return bet_amount;
  const double bet_on_street =
      base_unit < 0.1 ? round_up((Delta * 100) / 2) / 100 : round_up((Delta * 10) / 2) / 10;
  const double units = std::max(1.0, round_up(round2(bet_on_street / base_unit)));
  return 10 * round2(units * base_unit);
}

void settle_round(RunState& state) {
  TableServices& table_services = state.table_services();
  const double staked = staked_amount(state);
  state.balance = round2(state.balance - round2(staked));
  if (!table_services.bet_time_closed()) return;
  if (!table_services.can_I_bet()) return;
  ++state.spin;
  state.first_round = false;
  if (state.placed) state.repeated_per_street = state.laid_per_street;
  state.result = table_services.result_check(1);
  if (is_won(state)) {
    settle_won(state, staked);
  } else {
    settle_lost(state);
  }
}

}  // namespace orvanta::live_internal
