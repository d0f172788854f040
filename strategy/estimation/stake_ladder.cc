#include "strategy/estimation/stake_ladder.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include "strategy/rules/bet_sizing.h"
#include "strategy/rules/errors.h"
#include "strategy/rules/money.h"

namespace orvanta {

namespace {

long long to_cents(double amount) {
  constexpr double kCap = 1e15;
  return std::llround(std::fmin(amount, kCap) * 100);
}

}  // namespace

void check_run_amounts(double initial_balance, double goal, double max_loss) {
  refuse_nan("initial_balance", initial_balance);
  refuse_nan("goal", goal);
  refuse_nan("max_loss", max_loss);
  if (std::isinf(initial_balance)) {
    throw std::invalid_argument("initial_balance must be a finite amount");
  }
  if (goal == HUGE_VAL && max_loss == HUGE_VAL) {
    throw std::invalid_argument(
        "goal and max_loss cannot both be infinite: nothing would end the run");
  }
}

namespace {

double checked_amounts(double base_unit, double initial_balance, double goal, double max_loss) {
  refuse_nan("base_unit", base_unit);
  check_run_amounts(initial_balance, goal, max_loss);
  return checked_base_unit(base_unit);
}

}  // namespace

RunLimits::RunLimits(double base_unit_in, double initial_balance_in, double goal_in,
                     double max_loss_in)
    : base_unit(checked_amounts(base_unit_in, initial_balance_in, goal_in, max_loss_in)),
      initial_balance(round2(initial_balance_in)),
      goal(round2(goal_in)),
      max_loss(round2(max_loss_in)) {}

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
    // A stake whose credit passes every finite amount cannot be staked: its
    // won spin would leave an infinite balance. Without a loss limit
    // (floor -inf) every finite stake is within reach, so this is what ends
    // an unbroken run of losses there.
    const double threshold = std::isfinite(credit) ? floor + stake : HUGE_VAL;
    // A stake that is played is at most the balance above the floor, so it
    // stays below kWholeCentsLimit on the whole-cents path; larger ones only
    // end a run and are capped here to keep the conversion defined.
    steps_.push_back({stake, credit, threshold, to_cents(stake), to_cents(credit)});
  }
}

void StakeLadder::build_rungs() {
  start_cents_ = std::llround(limits_.initial_balance * 100);
  target_cents_ = std::llround((limits_.initial_balance + limits_.goal) * 100);
  rungs_.push_back({});
  // The stakes double from level 2 on, so some level's threshold passes the
  // target: a balance below the target cannot play it, and no run goes
  // further. An infinite credit's threshold is +inf, capped far above. With
  // stakes that round to zero for hundreds of levels that level may lie
  // beyond kLevelsInRange: the rungs end there, with one that no balance is
  // sure to play, and a run that gets that far is played by the rule.
  for (std::size_t level = 1; level <= kLevelsInRange; ++level) {
    const Step& step = at(level);
    const long long threshold = to_cents(step.threshold);
    const long long low = threshold + 1;
    const unsigned long long span =
        target_cents_ > low ? static_cast<unsigned long long>(target_cents_ - low) : 0;
    rungs_.push_back(
        {low, span, -step.stake_cents, step.credit_cents - step.stake_cents, threshold});
    if (threshold > target_cents_) return;
  }
  rungs_end_runs_ = false;
  rungs_.push_back({0, 0, 0, 0, 0});
}

}  // namespace orvanta
