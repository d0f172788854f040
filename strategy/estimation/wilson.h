// The Wilson score interval: where the true chance of success lies, at a
// chosen confidence, given `successes` out of `trials` independent tries.
// It stays inside [0, 1] and is sound at counts of 0 and of `trials`, where
// the plain normal interval collapses to a point.

#ifndef ORVANTA_STRATEGY_ESTIMATION_WILSON_H_
#define ORVANTA_STRATEGY_ESTIMATION_WILSON_H_

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>

namespace orvanta {

// Two-sided standard normal quantiles.
inline constexpr double kZ95 = 1.959963984540054;    // 95 %
inline constexpr double kZ999 = 3.2905267314919255;  // 99.9 %

struct WilsonInterval {
  double low;  // chances, from 0 to 1
  double high;
};

// Throws std::invalid_argument unless 0 <= successes <= trials, trials > 0
// and z > 0.
inline WilsonInterval wilson_interval(std::int64_t successes, std::int64_t trials, double z) {
  if (trials <= 0 || successes < 0 || successes > trials || !(z > 0)) {
    throw std::invalid_argument(
        "a Wilson interval needs 0 <= successes <= trials, trials > 0 "
        "and z > 0");
  }
  const auto n = static_cast<double>(trials);
  const double share = static_cast<double>(successes) / n;
  const double z2 = z * z;
  const double scale = 1 + z2 / n;
  const double centre = (share + z2 / (2 * n)) / scale;
  const double half = z / scale * std::sqrt(share * (1 - share) / n + z2 / (4 * n * n));
  // At the ends the formula gives 0 and 1 up to rounding; pin them.
  return {successes == 0 ? 0.0 : std::max(0.0, centre - half),
          successes == trials ? 1.0 : std::min(1.0, centre + half)};
}

}  // namespace orvanta

#endif  // ORVANTA_STRATEGY_ESTIMATION_WILSON_H_
