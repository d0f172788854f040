#include "simhost/chance_now.h"

#include <cmath>
#include <stdexcept>
#include <utility>

#include "base/number_text.h"
#include "simhost/curve_thinning.h"
#include "strategy/rules/money.h"

namespace orvanta::simhost {

namespace {

// Amounts on the table are whole cents: two that differ by half a cent or
// more are two amounts.
bool same_amount(double table, double rule) { return std::fabs(table - rule) < 0.005; }

}  // namespace

ChanceNow::ChanceNow(const LiveMoneyRule& rule, std::unique_ptr<GoalChance> chance, Tell tell)
    : rule_(rule),
      money_(live_money_start(rule)),
      chance_(std::move(chance)),
      tell_(std::move(tell)) {
  if (!chance_) throw std::invalid_argument("ChanceNow: no chance of the goal to follow");
  curve_->at_start = 100 * chance_->at_start();
  latest_ = curve_->at_start;
  add_point(curve_->points, 0, *latest_);
}

ChanceNow::ChanceNow(std::string why, Tell tell) : tell_(std::move(tell)) { drop(std::move(why)); }

void ChanceNow::drop(std::string why) {
  chance_.reset();
  latest_.reset();
  curve_->not_computed = std::move(why);
  if (tell_) tell_(curve_->not_computed);
}

std::optional<double> ChanceNow::settle(double staked, double returned, double balance) {
  ++rounds_;
  if (!chance_) return std::nullopt;
  const double stake = money_.bet_amount;
  if (!same_amount(staked, round2(stake))) {
    drop("round " + std::to_string(rounds_) + " had " + base::amount_text(staked) +
         " on the table where the run's money path stakes " + base::amount_text(round2(stake)));
    return std::nullopt;
  }
  LiveMoney debited = money_;
  debited.balance = live_debit(money_.balance, stake);
  money_ =
      returned > 0 ? live_won_round(rule_, debited, stake).money : live_lost_round(rule_, debited);
  if (!same_amount(balance, money_.balance)) {
    drop("after round " + std::to_string(rounds_) + " the table's balance is " +
         base::amount_text(balance) + " where the run's money path has " +
         base::amount_text(money_.balance));
    return std::nullopt;
  }
  double chance = 0;
  try {
    chance = chance_->chance(money_);
  } catch (const std::invalid_argument& unreachable) {
    drop("after round " + std::to_string(rounds_) + ": " + unreachable.what());
    return std::nullopt;
  } catch (const std::bad_alloc&) {
    // The series of the state is worked out on its first question; the run
    // goes on without the figure.
    drop("after round " + std::to_string(rounds_) +
         ": working it out ran out of memory (the system gave no more)");
    return std::nullopt;
  }
  latest_ = 100 * chance;
  add_point(curve_->points, rounds_, *latest_);
  return latest_;
}

}  // namespace orvanta::simhost
