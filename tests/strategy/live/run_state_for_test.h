// A run state in the middle of a run, for tests of the steps of a round.

#ifndef ORVANTA_TESTS_STRATEGY_LIVE_RUN_STATE_FOR_TEST_H_
#define ORVANTA_TESTS_STRATEGY_LIVE_RUN_STATE_FOR_TEST_H_

#include <string_view>

#include "strategy/live/internal/run_state.h"
#include "tests/fakes/fake_host.h"

namespace orvanta::fakes {

// Start balance 100, base unit 0.1, prog 3 "Agressive", no pauses, ten
// streets chosen (all but 3 and 7), a screen of 1366 x 768.
inline live_internal::RunState run_state(FakeHost& host,
                                         std::string_view casino = "Simulated Casino",
                                         std::string_view table = "Simulated Roulette",
                                         bool live_stats = false) {
  live_internal::RunState state(host.services, casino, table, 0.1, live_stats);
  state.number = {0, 0, 3, "Agressive"};
  state.screen = {1366, 768};
  state.initial_balance = 100;
  state.initial_balance_1 = 100;
  state.balance = 100;
  state.goal = 10;
  state.max_loss = 50;
  state.max_street = 100;
  state.bet_amount = 1;
  state.streets_chosen = true;
  state.last_two_strts_hit = {3, 7};
  state.streets = {0, 1, 2, 4, 5, 6, 8, 9, 10, 11};
  return state;
}

}  // namespace orvanta::fakes

#endif  // ORVANTA_TESTS_STRATEGY_LIVE_RUN_STATE_FOR_TEST_H_
