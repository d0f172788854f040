// The opening observation: watch the table's results one at a time until
// two different streets have been hit, leave those two out and bet on the
// other ten.
//
// Every observation is preceded by a wait of kObservationWaitSeconds; the
// observation index counts up from `begin` to kLastObservation and is handed
// to the host's result_check unchanged (the live run starts at 1).

#ifndef ORVANTA_STRATEGY_LIVE_OPENING_OBSERVATION_H_
#define ORVANTA_STRATEGY_LIVE_OPENING_OBSERVATION_H_

#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "strategy/host/clock.h"
#include "strategy/host/table_services.h"
#include "strategy/rules/streets.h"

namespace orvanta {

inline constexpr int kLastObservation = 13;
inline constexpr double kObservationWaitSeconds = 0.5;

struct StreetChoice {
  // The streets left out as observed: the latest street first, then the
  // street all earlier non-zero results shared. Fewer than two when the
  // observation ran out first, although two streets are always left out.
  std::vector<Street> last_two_strts_hit;
  // The ten streets to bet on, ascending.
  std::vector<Street> streets;

  friend bool operator==(const StreetChoice&, const StreetChoice&) = default;
};

// Observes results begin, begin + 1, ... up to kLastObservation and stops
// at the first moment two different streets are known. With one street seen
// it leaves out that street and the lowest one remaining; with none, streets
// 0 and 1. Throws std::invalid_argument when begin > kLastObservation (no
// observation is possible); host failures pass through.
StreetChoice bet_on_streets(TableServices& table, Clock& clock, int begin);

// `begin` as an observation index, for a caller whose whole numbers may be
// of any size: `Whole` needs construction from an int, < and > and an
// explicit conversion to long long; `shown` is how the caller writes the
// value. Throws std::invalid_argument as bet_on_streets does when begin >
// kLastObservation, however large, and std::overflow_error when it is below
// the smallest int.
template <class Whole>
int checked_begin(const Whole& begin, std::string_view shown) {
  if (begin > Whole(kLastObservation)) {
    throw std::invalid_argument("bet_on_streets: begin must be at most " +
                                std::to_string(kLastObservation) + ", got " + std::string(shown));
  }
  if (begin < Whole(std::numeric_limits<int>::min())) {
    throw std::overflow_error("bet_on_streets: begin " + std::string(shown) +
                              " is too small to count observations from");
  }
  return static_cast<int>(static_cast<long long>(begin));
}

}  // namespace orvanta

#endif  // ORVANTA_STRATEGY_LIVE_OPENING_OBSERVATION_H_
