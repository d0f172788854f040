// The opening observation: watch the table's results one at a time until
// two different streets have been hit, leave those two out and bet on the
// other ten.
//
// Every observation is preceded by a wait of kObservationWaitSeconds; the
// observation index counts up from `begin` to kLastObservation and is handed
// to the host's result_check unchanged (the live run starts at 1).

#ifndef ORVANTA_STRATEGY_LIVE_OPENING_OBSERVATION_H_
#define ORVANTA_STRATEGY_LIVE_OPENING_OBSERVATION_H_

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

}  // namespace orvanta

#endif  // ORVANTA_STRATEGY_LIVE_OPENING_OBSERVATION_H_
