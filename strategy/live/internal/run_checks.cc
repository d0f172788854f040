#include "strategy/live/internal/run_checks.h"

#include <limits>
#include <stdexcept>
#include <string>

#include "strategy/rules/live_money.h"

namespace orvanta::live_internal {

void check_amounts(double base_unit, double initial_balance, double goal, double max_loss) {
  check_live_amounts(base_unit, initial_balance, goal, max_loss);
}

void check_settings(const RunSettings& number) {
  check_live_prog(number.prog);
  if (number.pause_time > std::numeric_limits<long long>::max() / 60 ||
      number.pause_time < std::numeric_limits<long long>::min() / 60) {
    throw std::invalid_argument("pause_time of " + std::to_string(number.pause_time) +
                                " minutes is more seconds than the countdown can count");
  }
}

}  // namespace orvanta::live_internal
