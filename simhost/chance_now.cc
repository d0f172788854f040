#include "simhost/chance_now.h"

#include <cmath>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>

#include "base/number_text.h"
#include "simhost/curve_thinning.h"

namespace orvanta::simhost {

namespace {

// Amounts on the table are whole cents: two that differ by half a cent or
// more are two amounts.
bool same_amount(double table, double rule) { return std::fabs(table - rule) < 0.005; }

}  // namespace

ChanceNow::ChanceNow(std::unique_ptr<GoalChance> chance, Tell tell) : tell_(std::move(tell)) {
  start(std::move(chance));
}

ChanceNow::ChanceNow(std::string why, Tell tell) : tell_(std::move(tell)) { drop(std::move(why)); }

ChanceNow::ChanceNow(Tell tell) : tell_(std::move(tell)) {}

void ChanceNow::start(std::unique_ptr<GoalChance> chance) {
  if (!chance) throw std::invalid_argument("ChanceNow: no chance of the goal to look up");
  if (!waiting()) throw std::logic_error("ChanceNow: started once already");
  chance_ = std::move(chance);
  curve_->at_start = 100 * chance_->at_start();
  latest_ = curve_->at_start;
  add_point(curve_->points, 0, *latest_);
}

// Leaves at_start and the points drawn so far in the curve. The reason is stored before tell_
// runs, so a listener that asks not_computed() finds it.
void ChanceNow::drop(std::string why) {
  chance_.reset();
  latest_.reset();
  curve_->not_computed = std::move(why);
  if (tell_) tell_(curve_->not_computed);
}

std::optional<double> ChanceNow::settle(const SettledRound& round) {
  if (!chance_) return std::nullopt;
  const std::string rounds = std::to_string(round.round);
  if (!same_amount(round.staked, round.rule_stake)) {
    drop("round " + rounds + " had " + base::amount_text(round.staked) +
         " on the table where the run's money path stakes " + base::amount_text(round.rule_stake));
    return std::nullopt;
  }
  double chance = 0;
  try {
    chance = chance_->chance(round.money);
  } catch (const std::invalid_argument& unreachable) {
    drop("after round " + rounds + ": " + unreachable.what());
    return std::nullopt;
  } catch (const std::bad_alloc&) {
    // The series of the state is worked out on its first question; the run
    // goes on without the figure.
    drop("after round " + rounds + ": working it out ran out of memory (the system gave no more)");
    return std::nullopt;
  }
  latest_ = 100 * chance;
  add_point(curve_->points, round.round, *latest_);
  return latest_;
}

}  // namespace orvanta::simhost
