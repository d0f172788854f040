/*
 * Computes a live run's stakes, balances and end as pure functions over a fixed rule and a small
 * state value. The state starts in live_money_start; a round is tested with live_loop_end,
 * debited, and then settled by live_won_round or live_lost_round, which return a new state holding
 * the next stake. Both expect the balance as the debit left it, since neither subtracts the stake.
 * Rounding happens at set steps, so moving one can shift a cent and flip a later comparison.
 */
#include "strategy/rules/live_money.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

#include "strategy/rules/bet_sizing.h"
#include "strategy/rules/errors.h"
#include "strategy/rules/money.h"
#include "strategy/rules/number_text.h"

namespace orvanta {

LiveMoneyRule live_money_rule(double base_unit, long long prog, bool conservative,
                              double initial_balance, double goal, double max_loss,
                              double max_street) {
  // Filled by position, so the order must match the fields of LiveMoneyRule. prog goes in twice:
  // live_lost_round reads only the double copy.
  return {base_unit,    prog,
          conservative, round2(initial_balance),
          round2(goal), round2(max_loss),
          max_street,   static_cast<double>(prog)};
}

double live_loss_limit_on_table(double initial_balance, double max_loss) {
  return max_loss > initial_balance ? initial_balance : max_loss;
}

LiveMoney live_money_start(const LiveMoneyRule& rule) {
  return {round2(rule.initial_balance), round2(rule.initial_balance), 1, 10 * rule.base_unit};
}

void check_live_amounts(double base_unit, double initial_balance, double goal, double max_loss) {
  // NaN goes first because it compares false with everything: a NaN goal would slip through the
  // infinity test below.
  refuse_nan("base_unit", base_unit);
  refuse_nan("initial_balance", initial_balance);
  refuse_nan("goal", goal);
  refuse_nan("max_loss", max_loss);
  checked_base_unit(base_unit);
  if (!(round2(base_unit) > 0)) {
    throw std::invalid_argument("base_unit " + plain_shortest_text(base_unit) +
                                " rounds to 0.00 per street: the run would stake nothing and "
                                "never end");
  }
  if (!std::isfinite(initial_balance)) {
    throw std::invalid_argument("initial_balance must be a finite amount, got " +
                                plain_shortest_text(initial_balance));
  }
  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  if (goal == kInfinity && max_loss == kInfinity) {
    throw std::invalid_argument(
        "goal and max_loss cannot both be infinite: the run might never end");
  }
}

void check_live_base_unit_cents(double base_unit) {
  if (round2(base_unit) != base_unit) {
    throw std::invalid_argument("base_unit " + shortest_text(base_unit) +
                                " is not a whole number of cents: the table's chips, counted in "
                                "cents, cannot lay its stake");
  }
}

void check_live_prog(long long prog) {
  if (prog < 1) {
    throw std::invalid_argument("prog must be at least 1, got " + std::to_string(prog) +
                                ": the stake would not grow after a lost round and the run "
                                "might never end");
  }
}

void check_live_real_prog(double prog) {
  if (!(prog >= 1)) {
    throw std::invalid_argument("prog must be at least 1, got " + plain_shortest_text(prog) +
                                ": the stake would not grow after a lost round and the run "
                                "might never end");
  }
}

bool live_round_allowed(const LiveMoneyRule& rule, double balance, double bet_amount,
                        double at_risk) {
  return !live_loop_end(rule, balance, bet_amount, at_risk);
}

std::optional<LoopEnd> live_loop_end(const LiveMoneyRule& rule, double balance, double bet_amount,
                                     double at_risk) {
  // The tests are negated so that a NaN ends the run instead of playing on. With 100 at the start,
  // a loss limit of 40 and 10 at risk, a balance of 70 still plays and 69.99 stops. An infinite
  // loss limit puts the floor at minus infinity.
  if (!(balance >= rule.initial_balance - rule.max_loss + at_risk)) return LoopEnd::kBelowFloor;
  if (!(balance < rule.initial_balance + rule.goal)) return LoopEnd::kGoalMet;
  if (!(round2(bet_amount / 10) <= rule.max_street)) return LoopEnd::kAboveStreetLimit;
  return std::nullopt;
}

double live_staked(double bet_amount, double laid_total) {
  // With a base unit of 0.125 the stake is 1.25, but chips of 0.13 on ten streets lay 1.30, so
  // 1.30 is settled.
  return laid_total > round2(bet_amount) ? laid_total : bet_amount;
}

double live_debit(double balance, double staked) { return round2(balance - round2(staked)); }

double live_laid_with_chips(double laid, double chips) { return round2(laid + round2(chips)); }

double live_laid_doubled(double laid) { return round2(2 * laid); }

double live_laid_total(double laid_per_street) { return round2(10 * laid_per_street); }

double conservative_recovery(double bet_amount, double base_unit, double initial_balance_1,
                             double balance) {
  const double Delta = round2(initial_balance_1 - balance);
  // A win returns twelve tenths of a stake already debited, a net gain of two tenths. At a stake
  // of 40 that is 8, so a deficit of 3 qualifies: half is 1.5 per street, rounded up to 2 units of
  // 1, giving a stake of 20 whose win gains 4.
  if (!(Delta < round2((2 * bet_amount) / 10))) return bet_amount;
  const double bet_on_street =
      base_unit < 0.1 ? round_up((Delta * 100) / 2) / 100 : round_up((Delta * 10) / 2) / 10;
  // Rounding the quotient first keeps floating-point noise just above a whole number from adding a
  // unit.
  const double units = std::max(1.0, round_up(round2(bet_on_street / base_unit)));
  return 10 * round2(units * base_unit);
}

WonRound live_won_round(const LiveMoneyRule& rule, const LiveMoney& debited, double staked) {
  LiveMoney money = debited;
  money.balance = round2(money.balance + round2((12 * staked) / 10));
  // Reaching the mark exactly also closes the series, so the recovery below only sees a balance
  // under it.
  if (money.balance >= money.initial_balance_1) {
    money.initial_balance_1 = money.balance;
    money.Level = 1;
    money.bet_amount = round2(10 * rule.base_unit);
    return {money, true};
  }
  if (rule.conservative) {
    money.bet_amount = conservative_recovery(money.bet_amount, rule.base_unit,
                                             money.initial_balance_1, money.balance);
  }
  return {money, false};
}

LiveMoney live_lost_round(const LiveMoneyRule& rule, const LiveMoney& debited) {
  LiveMoney money = debited;
  ++money.Level;
  if (money.Level == 2) {
    // In doubles, as the rule is written: ten times a large prog does not
    // fit a whole number.
    money.bet_amount = round2((10 * rule.prog_factor) * rule.base_unit);
  } else {
    // Doubles the current stake, so a loss after a recovery builds on the recovered amount. With
    // base unit 2 and prog 3, straight losses give 20, 60, 120.
    money.bet_amount = round2(2 * money.bet_amount);
  }
  return money;
}

std::string_view run_outcome(double balance, double initial_balance, double goal, double max_loss,
                             double bet_amount) {
  if (balance >= initial_balance + goal) return kWon;
  // A run that could not afford its first stake is still at its start balance, and the last
  // condition leaves it to the tie below.
  if (balance < initial_balance - max_loss + round2(bet_amount) && balance != initial_balance) {
    return kLost;
  }
  // Exact equality works when initial_balance is the rounded amount from the rule, the same value
  // the balance started from.
  if (balance == initial_balance) return kTied;
  return kTableLimit;
}

}  // namespace orvanta
