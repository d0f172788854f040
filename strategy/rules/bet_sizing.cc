#include "strategy/rules/bet_sizing.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "strategy/rules/money.h"
#include "strategy/rules/number_text.h"

namespace orvanta {

namespace {

// 2^(Level - 2): exact for whole levels, the real power otherwise.
double level_factor(double Level) {
  const double exponent = Level - 2;
  if (exponent == std::trunc(exponent) && std::fabs(exponent) < 1024) {
    return std::ldexp(1.0, static_cast<int>(exponent));
  }
  const double factor = std::pow(2.0, exponent);
  if (std::isinf(factor)) {
    throw std::overflow_error("find_bet_amount: Level " + shortest_text(Level) +
                              " is too large, its factor 2 ** (Level - 2) overflows");
  }
  return factor;
}

// Half the deficit, rounded up to a whole step of 1 / per_unit. A deficit
// that is NaN or infinite (a balance that is) has no whole number to round
// up to: std::invalid_argument for NaN, std::overflow_error for an
// infinity, as rounding up fails in the host's own arithmetic.
double half_rounded_up(double Delta, double per_unit) {
  const double half = Delta * per_unit / 2;
  if (std::isnan(half)) throw std::invalid_argument("cannot convert float NaN to integer");
  if (std::isinf(half)) throw std::overflow_error("cannot convert float infinity to integer");
  return round_up(half) / per_unit;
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
                                shortest_text(base_unit));
  }
  return base_unit;
}

namespace {

// A number as the unevaluated sum high + low, |low| at most half a unit in
// the last place of high.
struct DoubleDouble {
  double high;
  double low;
};

DoubleDouble times(DoubleDouble a, DoubleDouble b) {
  const double product = a.high * b.high;
  if (!std::isfinite(product)) return {product, 0};
  const double rest = std::fma(a.high, b.high, -product) + (a.high * b.low + a.low * b.high);
  const double high = product + rest;
  return {high, rest - (high - product)};
}

}  // namespace

double rounded_power(double base, double exponent) {
  if (!(exponent >= 0 && exponent < 0x1p64) || exponent != std::floor(exponent)) {
    return std::pow(base, exponent);
  }
  // By squaring in about 106 bits: a whole exponent below 2^64 takes at most
  // 127 products, each off by a relative 2^-104 or so, far inside the half
  // unit in the last place that the final rounding may take.
  auto k = static_cast<unsigned long long>(exponent);
  DoubleDouble result{1, 0};
  DoubleDouble square{base, 0};
  while (k != 0) {
    if ((k & 1) != 0) result = times(result, square);
    k >>= 1;
    if (k != 0) square = times(square, square);
  }
  return result.high;
}

double hosts_power(double base, double exponent) {
#ifdef __MINGW32__
  return rounded_power(base, exponent);
#else
  return std::pow(base, exponent);
#endif
}

namespace {

// base raised to `exponent`, as the rule's loop raises it at each step.
double raised(double base, long long exponent) {
  return hosts_power(base, static_cast<double>(exponent));
}

// How far below a pair of raised() values that straddles n the first one
// above n can lie. The true powers grow by `base` at each step, and std::pow
// is within a few units in the last place of the true power (4 allowed
// here, a relative 2^-50): a value raised at an exponent d steps below one
// that is at most n can only exceed n when base^d < (1 + 2^-50) / (1 -
// 2^-50), that is for d < about 2^-49 / log(base). Above 2^53 an exponent
// is rounded to a double before it is raised, which moves it by up to the
// spacing of doubles there, on either side.
long long straddle_window(double base, long long exponent) {
  const double kRelativeError = 0x1p-50;
  const double steps = std::log((1 + kRelativeError) / (1 - kRelativeError)) / std::log1p(base - 1);
  const double spacing =
      exponent > (1LL << 53) ? std::ldexp(1.0, std::ilogb(static_cast<double>(exponent)) - 52) : 0;
  return static_cast<long long>(std::ceil(steps)) + 2 * static_cast<long long>(spacing) + 2;
}

}  // namespace

PowerAndRemainder power_and_remainder(double n, double base) {
  return power_and_remainder(n, n, base);
}

PowerAndRemainder power_and_remainder(double at_most, double nearest, double base,
                                      PowerBeyondRange beyond_range) {
  const double n = at_most;
  if (n < 0 || base <= 1) throw std::invalid_argument(kPowerAndRemainderRefusal);
  // The rule raises base to 1, 2, 3, ... and stops at the first power above
  // n: the exponent is one less. The same answer in logarithmic time: a
  // power above n is found by doubling the exponent, a pair of neighbouring
  // exponents that straddles n by halving, and the first power above n,
  // which can only lie just below that pair, by the rule's own steps there.
  if (!(raised(base, 1) <= n)) return {0, nearest - raised(base, 0)};  // below base, or a NaN
  if (std::isinf(n)) throw std::overflow_error("power_and_remainder: the power overflows");
  // raised(base, low) <= n < raised(base, high). Every finite n is passed by
  // 2^62: (1 + 2^-52)^(2^62) is beyond the range of a double.
  long long low = 1;
  long long high = 2;
  while (raised(base, high) <= n) {
    low = high;
    high *= 2;
  }
  while (high - low > 1) {
    const long long middle = low + (high - low) / 2;
    (raised(base, middle) <= n ? low : high) = middle;
  }
  long long exponent = std::max(1LL, low - straddle_window(base, low));
  while (raised(base, exponent) <= n) ++exponent;
  // The first power above n; an infinite base never gets here, so an
  // infinite power is one that overflowed.
  if (beyond_range == PowerBeyondRange::kOverflows && std::isinf(raised(base, exponent))) {
    throw std::overflow_error("power_and_remainder: the power overflows");
  }
  --exponent;
  return {exponent, nearest - raised(base, exponent)};
}

}  // namespace orvanta
