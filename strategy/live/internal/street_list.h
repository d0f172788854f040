// The list of streets a round bets on: all twelve, less those left out.

#ifndef ORVANTA_STRATEGY_LIVE_INTERNAL_STREET_LIST_H_
#define ORVANTA_STRATEGY_LIVE_INTERNAL_STREET_LIST_H_

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "strategy/rules/streets.h"

namespace orvanta::live_internal {

// The twelve streets 0 to 11, ascending.
inline std::vector<Street> all_streets() {
  std::vector<Street> streets(kStreetCount);
  for (Street s = 0; s < kStreetCount; ++s) streets[static_cast<std::size_t>(s)] = s;
  return streets;
}

// Removes the first occurrence of `street`. Throws std::invalid_argument
// when it is not there (a result outside 0 to 36 maps to no street of the
// layout).
inline void remove_street(std::vector<Street>& streets, Street street) {
  const auto found = std::find(streets.begin(), streets.end(), street);
  if (found == streets.end()) {
    throw std::invalid_argument("street " + std::to_string(street) +
                                " is not among the streets to bet on");
  }
  streets.erase(found);
}

}  // namespace orvanta::live_internal

#endif  // ORVANTA_STRATEGY_LIVE_INTERNAL_STREET_LIST_H_
