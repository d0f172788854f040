/*
 * Chooses round axis steps and their label decimals.
 */
#include "simhost/axis_ticks.h"

#include <algorithm>
#include <cmath>

namespace orvanta::simhost {

double round_tick_step(double raw) {
  // Needs raw above zero; 37 has power 10 and returns 50.
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  for (const double factor : {1.0, 2.0, 5.0}) {
    if (factor * power >= raw) return factor * power;
  }
  return 10 * power;
}

int tick_decimals(double step) {
  // The 1e-9 absorbs rounding error in log10, so 0.001 gives 3, not 4.
  return std::max(0, -static_cast<int>(std::floor(std::log10(step) + 1e-9)));
}

}  // namespace orvanta::simhost
