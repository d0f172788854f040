/*
 * Settles a round on what was laid and moves the money state to the next one. The stake is debited
 * first, then the run waits for betting to close and to open again, and only then reads the
 * result. Winning and losing pass the money through the shared rule functions and set the repeat
 * and double flags, which together with the level choose the next placement.
 */
#include "strategy/live/internal/settlement.h"

#include <algorithm>
#include <stdexcept>

#include "strategy/live/internal/run_checks.h"
#include "strategy/rules/bet_sizing.h"
#include "strategy/rules/live_money.h"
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
  // Zero is tested on its own, so it loses whatever street the lookup gives for it.
  return state.result != 0 &&
         std::find(state.streets.begin(), state.streets.end(), s) != state.streets.end();
}

LiveMoney money_of(const RunState& state) {
  return {state.balance, state.initial_balance_1, state.Level, state.bet_amount};
}

void store_money(RunState& state, const LiveMoney& money) {
  state.balance = money.balance;
  state.initial_balance_1 = money.initial_balance_1;
  state.Level = money.Level;
  state.bet_amount = money.bet_amount;
}

void settle_won(RunState& state, double staked) {
  state.pause_possibility = false;
  // Payment follows the laid amount: 0.10 on each of ten streets was debited as 1.00 and pays
  // 1.20, a gain of 0.20.
  const WonRound won = live_won_round(money_rule(state), money_of(state), staked);
  store_money(state, won.money);
  // A finished series clears both flags, so the next stake is laid from chips; an unfinished one
  // keeps repeat without double, the chips-then-doublings case.
  state.repeat = !won.series_over;
  state.double_ = false;
}

void settle_lost(RunState& state) {
  state.pause_possibility = true;
  store_money(state, live_lost_round(money_rule(state), money_of(state)));
  ++state.Level_pause;
  state.repeat = true;
  state.double_ = true;
}

}  // namespace

LiveMoneyRule money_rule(const RunState& state) {
  return {state.base_unit,       state.number.prog,  state.number.option == kConservative,
          state.initial_balance, state.goal,         state.max_loss,
          state.max_street,      state.prog_factor()};
}

double staked_amount(const RunState& state) { return live_laid_total(state.laid_per_street); }

void settle_round(RunState& state) {
  const double staked = staked_amount(state);
  state.balance = live_debit(state.balance, staked);
  const bool laid = staked > 0;
  if (laid) state.tell(&LiveObserver::round_staked, StakedRound{state.spin, staked, state.balance});
  state.wait_until(&TableServices::bet_time_closed, kBettingNotClosed);
  // Betting is closed: what lies on the table is what the spin settles.
  if (laid) check_table_holds_the_stake(state);
  // Must follow the wait for closing: asked earlier, a true answer could still mean this round's
  // own betting time, and the result read next would belong to an older spin.
  state.wait_until(&TableServices::can_I_bet, kSpinNotEnded);
  // The spin passed over an empty table: nothing to settle.
  if (!laid) return;
  ++state.spin;
  state.first_round = false;
  // Kept for the repeat button. Rounds that laid nothing have returned above, so the figure stays
  // that of the latest round with a stake.
  state.repeated_per_street = state.laid_per_street;
  state.result = state.table_services().result_check(1);
  // Level and stake are copied before settling overwrites them, because the observer is told what
  // the round was played at.
  const long long level = state.Level;
  const double rule_stake = round2(state.bet_amount);
  const bool won = is_won(state);
  if (won) {
    settle_won(state, staked);
  } else {
    settle_lost(state);
  }
  state.tell(&LiveObserver::round_settled,
             SettledRound{state.spin - 1, state.result, won, staked, rule_stake, level,
                          state.balance, money_of(state)});
}

}  // namespace orvanta::live_internal
