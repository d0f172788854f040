#include "strategy/rules/bet_sizing.h"

#include <charconv>
#include <cmath>
#include <stdexcept>
#include <string>

#include "strategy/rules/money.h"

namespace orvanta {

namespace {

// The shortest text that reads back as `value`.
std::string shortest(double value) {
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  return std::string(text, end);
}

// 2^(Level - 2): exact for whole levels, the real power otherwise.
double level_factor(double Level) {
  const double exponent = Level - 2;
  if (exponent == std::trunc(exponent) && std::fabs(exponent) < 1024) {
    return std::ldexp(1.0, static_cast<int>(exponent));
  }
  const double factor = std::pow(2.0, exponent);
  if (std::isinf(factor)) {
    throw std::overflow_error("find_bet_amount: Level " + shortest(Level) +
                              " is too large, its factor 2 ** (Level - 2) overflows");
  }
  return factor;
}

// Half the deficit, rounded up to a whole step of 1 / per_unit.
double half_rounded_up(double Delta, double per_unit) {
  return round_up(Delta * per_unit / 2) / per_unit;
}

}  // namespace

double find_bet_amount(double Level, double prog, double base_unit, std::string_view mode,
                       double balance, double initial_balance_1) {
  if (is_first_level(Level)) return round2(10 * base_unit);
  const double F = level_factor(Level);
  const double agressive = ((10 * prog) * base_unit) * F;
  if (mode == kAgressive) return round2(agressive);
  if (mode != kConservative) {
    throw std::invalid_argument("Unknown betting mode '" + std::string(mode) +
                                "': expected \"Agressive\" or \"Conservative\"");
  }
  const double Delta = round2(initial_balance_1 - balance);
  const double T = ((2 * prog) * base_unit) * F;
  if (Delta > T) return round2(agressive);
  const double bet_on_street =
      base_unit < 0.1 ? half_rounded_up(Delta, 100) : half_rounded_up(Delta, 10);
  return round2(10 * bet_on_street);
}

double checked_base_unit(double base_unit) {
  if (!(base_unit > 0) || !std::isfinite(base_unit)) {
    throw std::invalid_argument("base_unit must be a finite amount above zero, got " +
                                shortest(base_unit));
  }
  return base_unit;
}

PowerAndRemainder power_and_remainder(double n, double base) {
  if (n < 0 || base <= 1 || std::isnan(n) || std::isnan(base)) {
    throw std::invalid_argument(kPowerAndRemainderRefusal);
  }
  long long exponent = 0;
  for (double next = std::pow(base, 1); next <= n;
       next = std::pow(base, static_cast<double>(exponent + 1))) {
    if (std::isinf(next)) throw std::overflow_error("power_and_remainder: the power overflows");
    ++exponent;
  }
  return {exponent, n - std::pow(base, static_cast<double>(exponent))};
}

}  // namespace orvanta
