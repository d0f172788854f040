/*
 * Gathers observed streets until two different ones are known or the index runs out, then removes
 * two from the full twelve, so ten remain however the observation ended.
 */
#include "strategy/live/opening_observation.h"

#include <string>

#include "strategy/live/internal/street_list.h"

namespace orvanta {

StreetChoice bet_on_streets(TableServices& table, Clock& clock, int begin) {
  // Called only for its throw, before the first wait or request to the table.
  checked_begin(begin, std::to_string(begin));
  StreetChoice choice;
  std::vector<Street> history;
  for (int i = begin; i <= kLastObservation; ++i) {
    clock.sleep(kObservationWaitSeconds);
    history.push_back(find_street(table.result_check(i)));
    choice.last_two_strts_hit = last_two_streets_hit(history);
    if (choice.last_two_strts_hit.size() == 2) break;
  }

  choice.streets = live_internal::all_streets();
  const std::vector<Street>& seen = choice.last_two_strts_hit;
  if (seen.size() == 2) {
    live_internal::remove_street(choice.streets, seen[0]);
    live_internal::remove_street(choice.streets, seen[1]);
  } else if (seen.size() == 1) {
    live_internal::remove_street(choice.streets, seen[0]);
    // The list is ascending, so front() is street 0, or street 1 when street 0 was the one just
    // removed.
    live_internal::remove_street(choice.streets, choice.streets.front());
  } else {
    live_internal::remove_street(choice.streets, 0);
    live_internal::remove_street(choice.streets, 1);
  }
  return choice;
}

}  // namespace orvanta
