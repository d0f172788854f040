/*
 * Gives a run its rest between rounds. pause_step asks pause_due, selects the smallest chip, lets
 * count_down run the timer when there is a statistics window, and then waits until bets are taken.
 * It leaves its result in the shared RunState: `paused` makes the placement code observe the table
 * afresh and decides whether it may repeat the last round. So it has to run before the round's
 * streets are chosen and its bet is laid.
 */
#include "strategy/live/internal/pause.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <vector>

#include "strategy/rules/errors.h"

namespace orvanta::live_internal {

namespace {

// The first smallest value, as the smallest of a list is taken.
std::size_t smallest_position(const std::vector<double>& values) {
  if (values.empty()) {
    throw std::invalid_argument("the table reported no chip values to pause with");
  }
  return static_cast<std::size_t>(std::min_element(values.begin(), values.end()) - values.begin());
}

bool black_clicks_allowed(const RunState& state) {
  return !state.on_stake_us() && state.table != kPragmaticRouletteClassic &&
         !state.on_instant_roulette();
}

void count_down(RunState& state) {
  // A pause_time that is no whole number has no count of steps.
  if (state.number_extra.pause_time_refusal) {
    throw TypeMismatch(*state.number_extra.pause_time_refusal);
  }
  TableServices& table_services = state.table_services();
  const long long total = state.number.pause_time * 60;
  bool click = true;
  for (long long i = 0; i < total; ++i) {
    // The test is strict, so a pause of 5 minutes (steps 0 to 299) has no clicks. `click` allows
    // one black-and-undo per lit phase: it is cleared after the click and set again only once
    // is_light answers false.
    if (i > kBlackClickAfterStep && black_clicks_allowed(state)) {
      if (table_services.is_light()) {
        if (click) {
          table_services.click_on_black();
          state.clock().sleep(kBlackUndoSeconds);
          table_services.click_at_undo(state.balance, state.initial_balance);
          click = false;
        }
      } else {
        click = true;
      }
    }
    state.refresh_graph("Pause: " + timer_label(total - i), state.bet_amount);
    state.clock().sleep(kCountdownStepSeconds);
  }
  state.refresh_graph(kPlayLabel, state.bet_amount);
}

}  // namespace

bool pause_due(const RunState& state) {
  const long long interval = state.number.pause;
  // Zero has to return here, before the modulo below divides by it. With an interval of 3,
  // Level_pause 4 and 7 are due; 1 also gives a remainder of 0, hence its own test.
  if (interval == 0) return false;
  return (state.Level_pause - 1) % interval == 0 && state.Level_pause != 1 &&
         state.pause_possibility;
}

std::string timer_label(long long seconds_left) {
  char text[48];
  std::snprintf(text, sizeof text, "%02lld:%02lld", seconds_left / 60, seconds_left % 60);
  return text;
}

void pause_step(RunState& state) {
  if (!pause_due(state)) return;
  TableServices& table_services = state.table_services();
  state.tell(&LiveObserver::pause_begun,
             PauseBegun{state.spin - 1, state.liveStats ? state.number.pause_time * 60 : 0});

  const std::vector<double> base_units_available = table_services.get_base_units();
  // base_unit_chip takes a position in the latest get_base_units answer, so no other
  // get_base_units call may come between the two.
  const std::size_t smallest = smallest_position(base_units_available);
  table_services.click_at_base_unit(table_services.base_unit_chip(smallest), state.balance,
                                    state.initial_balance);

  if (state.liveStats) count_down(state);

  // The placement after a pause starts while the table takes bets.
  if (!state.on_instant_roulette() && table_services.bet_time_closed()) {
    state.wait_until(&TableServices::can_I_bet, kNoBetsTaken);
  }
  state.paused = true;
  state.centre_clicks();
  if (state.on_stake_us()) {
    state.repeat = false;
    state.double_ = false;
  }
  state.wait_until(&TableServices::can_I_bet, kNoBetsTaken);
}

}  // namespace orvanta::live_internal
