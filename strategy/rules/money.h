// Money arithmetic: the two roundings that every amount of the strategy goes
// through.
//
// round2(x) is the double nearest to the multiple of 0.01 that is nearest to
// the exact binary value of x, exact ties going to the even hundredth. So
// 2.675 (stored just below the tie) gives 2.67, 0.125 gives 0.12 and 0.375
// gives 0.38. This is what a correctly rounded decimal conversion to two
// places followed by a correctly rounded read-back gives, without the text
// round trip: round2 runs several times per simulated spin.
//
// round_up(x) is the smallest whole number not below x.
//
// Both are exact for every finite double; NaN and infinities come back as
// they went in.

#ifndef ORVANTA_STRATEGY_RULES_MONEY_H_
#define ORVANTA_STRATEGY_RULES_MONEY_H_

#include <cmath>

namespace orvanta {

namespace money_internal {

// 1.5 * 2^52: adding and subtracting it rounds a double of magnitude below
// 2^51 to a whole number in the current (round-to-nearest-even) mode.
inline constexpr double kRoundingMagic = 6755399441055744.0;

// Below this magnitude x * 100 stays below 2^51, where the fast path holds.
inline constexpr double kFastPathLimit = 0x1p44;

// Settles x * 100 == r +/- 0.5 after rounding, by the sign of the product's
// rounding error. Rare: only products that round to a half-integer get here.
double resolve_half(double x, double product, double whole);

// Magnitudes from 2^44 on, where the fast path's product can lose bits.
double round2_large(double x);

}  // namespace money_internal

inline double round2(double x) {
  using namespace money_internal;
  if (!(std::fabs(x) < kFastPathLimit)) return round2_large(x);
  const double product = x * 100.0;
  double whole = (product + kRoundingMagic) - kRoundingMagic;
  // product - whole is exact. Unless it is exactly one half, the rounding
  // error of the product (at most half a unit in its last place, while the
  // distance to the half-way point is at least one unit) cannot change the
  // nearest whole number.
  if (std::fabs(product - whole) == 0.5) [[unlikely]] {
    whole = resolve_half(x, product, whole);
  }
  // copysign keeps the sign of a negative amount that rounds to zero.
  return std::copysign(whole / 100.0, x);
}

inline double round_up(double x) { return std::ceil(x); }

}  // namespace orvanta

#endif  // ORVANTA_STRATEGY_RULES_MONEY_H_
