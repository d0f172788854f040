#include "strategy/estimation/simulated_run.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include "strategy/rules/bet_sizing.h"

namespace orvanta {

namespace {

double finite_amount(double value, const char* name) {
  if (!std::isfinite(value)) {
    throw std::invalid_argument(std::string(name) + " must be a finite amount");
  }
  return value;
}

long long to_cents(double amount) {
  constexpr double kCap = 1e15;
  return std::llround(std::fmin(amount, kCap) * 100);
}

}  // namespace

RunLimits::RunLimits(double base_unit_in, double initial_balance_in, double goal_in,
                     double max_loss_in)
    : base_unit(checked_base_unit(base_unit_in)),
      initial_balance(round2(finite_amount(initial_balance_in, "initial_balance"))),
      goal(round2(finite_amount(goal_in, "goal"))),
      max_loss(round2(finite_amount(max_loss_in, "max_loss"))) {}

bool RunLimits::whole_cents_exact() const {
  return std::fabs(initial_balance) + std::fabs(goal) + std::fabs(max_loss) < kWholeCentsLimit;
}

StakeLadder::StakeLadder(const RunLimits& limits) : limits_(limits) { steps_.reserve(64); }

void StakeLadder::extend(std::size_t level) {
  if (steps_.empty()) steps_.push_back({});
  const double floor = limits_.initial_balance - limits_.max_loss;
  while (steps_.size() <= level) {
    const double stake = find_bet_amount(static_cast<double>(steps_.size()), kSimulatedProg,
                                         limits_.base_unit, kAgressive, 0, 0);
    const double credit = round2((12 * stake) / 10);
    // A stake that is played is at most the balance above the floor, so it
    // stays below kWholeCentsLimit on the whole-cents path; larger ones only
    // end a run and are capped here to keep the conversion defined.
    steps_.push_back({stake, credit, floor + stake, to_cents(stake), to_cents(credit)});
  }
}

}  // namespace orvanta
