#include "strategy/rules/money.h"

#include <cstdint>

namespace orvanta::money_internal {

double resolve_half(double x, double product, double whole) {
  // The exact product is product + error; fma gives the error exactly.
  const double error = std::fma(x, 100.0, -product);
  if (product - whole == 0.5) {
    // whole is the even neighbour below; a true value above the tie goes up.
    return error > 0 ? whole + 1.0 : whole;
  }
  return error < 0 ? whole - 1.0 : whole;
}

double round2_large(double x) {
  // Doubles from 2^46 on are spaced at least 1/64 apart, so the hundredth
  // nearest to x (within 0.005) has x itself as its nearest double.
  if (!(std::fabs(x) < 0x1p46)) return x;  // also NaN and infinities
  // From 2^44 to 2^46 a double is a whole number of 256ths: x = m / 256, so
  // x * 100 = m * 25 / 64, rounded here in integers.
  const bool negative = x < 0;
  const auto m = static_cast<std::uint64_t>(std::fabs(x) * 256.0);
  const std::uint64_t scaled = m * 25;
  std::uint64_t hundredths = scaled / 64;
  const std::uint64_t rest = scaled % 64;
  if (rest > 32 || (rest == 32 && (hundredths & 1) != 0)) ++hundredths;
  const double result = static_cast<double>(hundredths) / 100.0;
  return negative ? -result : result;
}

}  // namespace orvanta::money_internal
