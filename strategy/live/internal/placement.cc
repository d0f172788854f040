#include "strategy/live/internal/placement.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "strategy/live/internal/street_list.h"
#include "strategy/live/opening_observation.h"
#include "strategy/rules/bet_sizing.h"
#include "strategy/rules/money.h"

namespace orvanta::live_internal {

namespace {

// Doublings of one base unit per street up to `units` per street, then
// chips for what the doublings leave.
void double_up_and_top_up(RunState& state, const PowerAndRemainder& steps) {
  double_bets(state, steps.exponent);
  if (steps.remainder != 0) place_chips(state, round2(steps.remainder * state.base_unit));
}

void repeat_and_double_to_prog(RunState& state, double wait) {
  const PowerAndRemainder steps = power_and_remainder(static_cast<double>(state.number.prog));
  state.tavrin().click_at_repeat(state.initial_balance);
  state.clock().sleep(wait);
  double_up_and_top_up(state, steps);
}

void build_from_one_unit(RunState& state) {
  const double units = round2(state.bet_amount / (10 * state.base_unit));
  const PowerAndRemainder steps = power_and_remainder(units);
  place_chips(state, round2(state.base_unit));
  double_up_and_top_up(state, steps);
}

}  // namespace

std::vector<Street> update_last_two(const std::vector<Street>& last_two_strts_hit, int result) {
  if (last_two_strts_hit.size() < 2) {
    throw std::out_of_range("cannot update the streets left out: only " +
                            std::to_string(last_two_strts_hit.size()) +
                            " street(s) known, two needed");
  }
  std::vector<Street> pair = last_two_strts_hit;
  const Street s = find_street(result);
  if (result != 0 && s != pair[0] && s != pair[1]) {
    pair[0] = s;
    std::swap(pair[0], pair[1]);
  } else if (result != 0 && s != pair[1]) {
    std::swap(pair[0], pair[1]);
  }
  return pair;
}

void choose_streets(RunState& state) {
  state.previous_streets = state.streets;
  if (state.first_round || state.paused) {
    StreetChoice choice = bet_on_streets(state.tavrin(), state.clock(), 1);
    state.last_two_strts_hit = std::move(choice.last_two_strts_hit);
    state.streets = std::move(choice.streets);
  } else {
    state.last_two_strts_hit = update_last_two(state.last_two_strts_hit, state.result);
    std::vector<Street> streets = all_streets();
    remove_street(streets, state.last_two_strts_hit[0]);
    remove_street(streets, state.last_two_strts_hit[1]);
    state.streets = std::move(streets);
  }
  state.streets_chosen = true;
}

void place_chips(RunState& state, double amount) {
  TableServices& tavrin = state.tavrin();
  const std::vector<ChipCount> unit_counts_dict = tavrin.find_best_combination(amount);
  for (const ChipCount& entry : unit_counts_dict) {
    tavrin.click_at_base_unit(entry.chip, state.balance, state.initial_balance);
    for (const Street street : state.streets) {
      for (long long c = 0; c < entry.count; ++c) {
        tavrin.click_on_triple(street + 1);
        state.clock().sleep(kChipSeconds);
      }
    }
  }
}

void double_bets(RunState& state, long long k) {
  const bool stake_us = state.on_stake_us();
  for (long long i = 0; i < k; ++i) {
    if (stake_us) state.clock().sleep(kStakeUsDoubleSeconds);
    state.tavrin().click_at_double(state.initial_balance);
    state.clock().sleep(stake_us ? kStakeUsDoubleSeconds : kDoubleSeconds);
  }
}

void place_bet(RunState& state) {
  // A paused round on a table other than "Instant Roulette" cannot repeat:
  // the pause cleared the table's memory of the last round. "Instant
  // Roulette" remembers it, but the repeat button lays the last round's
  // streets, and the pause observed the table afresh: it repeats only when
  // the fresh streets are those, else the round is laid as elsewhere.
  const bool can_repeat =
      !state.paused || (state.on_instant_roulette() && state.streets == state.previous_streets);
  if (state.repeat && state.double_ && state.Level == 2) {
    if (state.on_instant_roulette() && can_repeat) {
      repeat_and_double_to_prog(state, kInstantRepeatSeconds);
    } else if (can_repeat) {
      repeat_and_double_to_prog(state, kRepeatSeconds);
    } else {
      place_chips(state, round2(state.bet_amount / 10));
    }
  } else if (state.repeat && !state.double_) {
    build_from_one_unit(state);
  } else if (state.repeat && state.double_ && state.Level > 2) {
    if (can_repeat) {
      state.tavrin().click_at_repeat(state.initial_balance);
      state.clock().sleep(kRepeatSeconds);
      state.tavrin().click_at_double(state.initial_balance);
    } else {
      build_from_one_unit(state);
    }
  } else if (!state.repeat && !state.double_) {
    place_chips(state, round2(state.bet_amount / 10));
  }
}

}  // namespace orvanta::live_internal
