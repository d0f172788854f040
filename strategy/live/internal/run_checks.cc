#include "strategy/live/internal/run_checks.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>

#include "strategy/rules/bet_sizing.h"
#include "strategy/rules/money.h"

namespace orvanta::live_internal {

namespace {

std::string number_text(double value) {
  // Plain decimals for amounts of a table ("0.0001", not "1e-04").
  char text[64];
  const auto end =
      std::fabs(value) < 1e15
          ? std::to_chars(text, text + sizeof text, value, std::chars_format::fixed).ptr
          : std::to_chars(text, text + sizeof text, value).ptr;
  return std::string(text, end);
}

void check_not_nan(std::string_view name, double value) {
  if (std::isnan(value))
    throw std::invalid_argument(std::string(name) + " must be a number, not NaN");
}

}  // namespace

void check_amounts(double base_unit, double initial_balance, double goal, double max_loss) {
  check_not_nan("base_unit", base_unit);
  check_not_nan("initial_balance", initial_balance);
  check_not_nan("goal", goal);
  check_not_nan("max_loss", max_loss);
  checked_base_unit(base_unit);
  if (!(round2(base_unit) > 0)) {
    throw std::invalid_argument("base_unit " + number_text(base_unit) +
                                " rounds to 0.00 per street: the run would stake nothing and "
                                "never end");
  }
  if (!std::isfinite(initial_balance)) {
    throw std::invalid_argument("initial_balance must be a finite amount, got " +
                                number_text(initial_balance));
  }
  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  if (goal == kInfinity && max_loss == kInfinity) {
    throw std::invalid_argument(
        "goal and max_loss cannot both be infinite: the run might never end");
  }
}

void check_settings(const RunSettings& number) {
  if (number.prog < 1) {
    throw std::invalid_argument("prog must be at least 1, got " + std::to_string(number.prog) +
                                ": the stake would not grow after a lost round and the run "
                                "might never end");
  }
  if (number.pause_time > std::numeric_limits<long long>::max() / 60 ||
      number.pause_time < std::numeric_limits<long long>::min() / 60) {
    throw std::invalid_argument("pause_time of " + std::to_string(number.pause_time) +
                                " minutes is more seconds than the countdown can count");
  }
}

}  // namespace orvanta::live_internal
