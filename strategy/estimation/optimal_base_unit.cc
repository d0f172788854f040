/*
 * Picks the chip with the highest percentage, pairing the two lists by position.
 */
#include "strategy/estimation/optimal_base_unit.h"

#include <algorithm>

namespace orvanta {

OptimalBaseUnit pick_optimal_base_unit(const std::vector<double>& base_units,
                                       const std::vector<double>& percentages) {
  if (percentages.empty()) {
    throw std::invalid_argument("the table offers no base units to choose from");
  }
  // max_element returns the first of equal maxima: 0.0, 0.4, 0.4 gives index 1.
  const auto best = std::max_element(percentages.begin(), percentages.end());
  const auto index = static_cast<std::size_t>(best - percentages.begin());
  // at() throws std::out_of_range when base_units is too short for index.
  return {index, base_units.at(index), *best};
}

}  // namespace orvanta
