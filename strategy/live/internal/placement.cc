/*
 * Decides which streets a live round bets on and how its stake is laid there. choose_streets fills
 * `streets`; placement_plan turns the flags, Level and bet_amount into a list of steps, and
 * place_bet carries them out with clicks. next_round_laid builds such a plan ahead of the round
 * and only adds it up through laid_per_street. That function and place_bet handle the same step
 * kinds, so a new kind has to go into both. choose_streets has to come first, since place_chips
 * clicks on `streets` and repeat_possible compares them with `previous_streets`.
 */
#include "strategy/live/internal/placement.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "strategy/live/internal/pause.h"
#include "strategy/live/internal/run_checks.h"
#include "strategy/live/internal/street_list.h"
#include "strategy/live/opening_observation.h"
#include "strategy/rules/bet_sizing.h"
#include "strategy/rules/live_money.h"
#include "strategy/rules/money.h"

namespace orvanta::live_internal {

namespace {

// The steps that lay one base unit per street and double it up to `units`
// per street, with chips for what the doublings leave.
void build_from_one_unit(std::vector<PlacementStep>& plan, double base_unit, double units) {
  const PowerAndRemainder steps = power_and_remainder(units);
  // The chips for the remainder come last, as the double button would otherwise double them too. A
  // split into exponent 2 and remainder 1 gives one base unit, doubled to 2 and 4, then one more:
  // 5 units per street.
  plan.push_back({PlacementStep::Kind::kChips, round2(base_unit)});
  plan.push_back({PlacementStep::Kind::kDoubles, 0, steps.exponent});
  if (steps.remainder != 0) {
    plan.push_back({PlacementStep::Kind::kChips, round2(steps.remainder * base_unit)});
  }
}

void repeat_and_double_to_prog(std::vector<PlacementStep>& plan, double base_unit, double prog,
                               double wait) {
  // The exponent doubles the repeated stake but the remainder is counted in base units, so the sum
  // is `prog` times the last stake only if that was one base unit per street.
  const PowerAndRemainder steps = power_and_remainder(prog);
  plan.push_back({PlacementStep::Kind::kRepeat, 0, 0, wait});
  plan.push_back({PlacementStep::Kind::kDoubles, 0, steps.exponent});
  if (steps.remainder != 0) {
    plan.push_back({PlacementStep::Kind::kChips, round2(steps.remainder * base_unit)});
  }
}

// A paused round on a table other than "Instant Roulette" cannot repeat:
// the pause cleared the table's memory of the last round. "Instant
// Roulette" remembers it, but the repeat button lays the last round's
// streets, and the pause observed the table afresh: it repeats only when
// the fresh streets are those, else the round is laid as elsewhere.
bool repeat_possible(const RunState& state) {
  // The lists compare element by element, so the same streets in another order do not count as
  // equal.
  return !state.paused || (state.on_instant_roulette() && state.streets == state.previous_streets);
}

// The round's flags after a pause on "Stake_us", which clears them before
// the placement.
RunState::Flags flags_after_pause(const RunState& state) {
  RunState::Flags flags{state.repeat, state.double_};
  if (state.on_stake_us()) flags = {false, false};
  return flags;
}

}  // namespace

std::vector<Street> update_last_two(const std::vector<Street>& last_two_strts_hit, int result) {
  if (last_two_strts_hit.size() < 2) {
    throw std::out_of_range("cannot update the streets left out: only " +
                            std::to_string(last_two_strts_hit.size()) +
                            " street(s) known, two needed");
  }
  // The pair is ordered: [0] is the older hit, [1] the latest. From {2, 5}, a result on street 7
  // gives {5, 7} and one on street 2 gives {5, 2}; a zero or another hit on street 5 changes
  // nothing.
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
  // Saved before `streets` is replaced below, because repeat_possible needs the streets of the
  // last round.
  state.previous_streets = state.streets;
  if (state.first_round || state.paused) {
    StreetChoice choice = bet_on_streets(state.table_services(), state.clock(), 1);
    state.last_two_strts_hit = std::move(choice.last_two_strts_hit);
    state.streets = std::move(choice.streets);
  } else {
    state.last_two_strts_hit = update_last_two(state.last_two_strts_hit, state.result);
    std::vector<Street> streets = all_streets();
    // The two streets hit last are left out; the others share the stake, which placement_plan
    // divides by 10.
    remove_street(streets, state.last_two_strts_hit[0]);
    remove_street(streets, state.last_two_strts_hit[1]);
    state.streets = std::move(streets);
  }
  state.streets_chosen = true;
}

double place_chips(RunState& state, double amount) {
  TableServices& table_services = state.table_services();
  const std::vector<ChipCount> chip_counts = table_services.find_best_combination(amount);
  // Nothing lies on the table before the first round's chips.
  if (state.first_round) check_first_chips_make(state, amount, chip_counts);
  // Each chip is selected once and laid on all chosen streets before the next is selected. Streets
  // count from 0 here and from 1 at the table, hence the + 1.
  for (const ChipCount& entry : chip_counts) {
    table_services.click_at_base_unit(entry.chip, state.balance, state.initial_balance);
    for (const Street street : state.streets) {
      for (long long c = 0; c < entry.count; ++c) {
        table_services.click_on_triple(street + 1);
        state.clock().sleep(kChipSeconds);
      }
    }
  }
  // The sum the chips make, not `amount`, is what place_bet records.
  return chips_made(chip_counts);
}

void double_bets(RunState& state, long long k) {
  const bool stake_us = state.on_stake_us();
  for (long long i = 0; i < k; ++i) {
    // "Stake_us" gets a wait on both sides of each click, so two doublings sleep four times there
    // and twice elsewhere.
    if (stake_us) state.clock().sleep(kStakeUsDoubleSeconds);
    state.table_services().click_at_double(state.initial_balance);
    state.clock().sleep(stake_us ? kStakeUsDoubleSeconds : kDoubleSeconds);
  }
}

std::vector<PlacementStep> placement_plan(const RunState& state, RunState::Flags flags,
                                          bool can_repeat) {
  std::vector<PlacementStep> plan;
  // A is the stake of one street in money, `units` the same in base units: a bet_amount of 40 with
  // a base_unit of 0.5 gives A = 4 and units = 8.
  const double A = round2(state.bet_amount / 10);
  const double units = round2(state.bet_amount / (10 * state.base_unit));
  if (flags.repeat && flags.double_ && state.Level == 2) {
    if (state.on_instant_roulette() && can_repeat) {
      repeat_and_double_to_prog(plan, state.base_unit, state.prog_factor(), kInstantRepeatSeconds);
    } else if (can_repeat) {
      repeat_and_double_to_prog(plan, state.base_unit, state.prog_factor(), kRepeatSeconds);
    } else {
      plan.push_back({PlacementStep::Kind::kChips, A});
    }
  } else if (flags.repeat && !flags.double_) {
    build_from_one_unit(plan, state.base_unit, units);
  } else if (flags.repeat && flags.double_ && state.Level > 2) {
    if (can_repeat) {
      // These steps do not depend on bet_amount: the round becomes twice whatever the repeat lays
      // per street.
      plan.push_back({PlacementStep::Kind::kRepeat, 0, 0, kRepeatSeconds});
      plan.push_back({PlacementStep::Kind::kDoubleOnce});
    } else {
      build_from_one_unit(plan, state.base_unit, units);
    }
  } else if (!flags.repeat && !flags.double_) {
    plan.push_back({PlacementStep::Kind::kChips, A});
  }
  return plan;
}

double laid_per_street(const std::vector<PlacementStep>& plan, double repeated) {
  double laid = 0;
  for (const PlacementStep& step : plan) {
    switch (step.kind) {
      case PlacementStep::Kind::kChips:
        // A plan knows only the amount asked for, so this forecast can differ from the figure of
        // place_bet, which adds what the chips make.
        if (step.amount > 0) laid = live_laid_with_chips(laid, step.amount);
        break;
      case PlacementStep::Kind::kRepeat:
        laid = live_laid_with_chips(laid, repeated);
        break;
      case PlacementStep::Kind::kDoubles:
        for (long long i = 0; i < step.count; ++i) laid = live_laid_doubled(laid);
        break;
      case PlacementStep::Kind::kDoubleOnce:
        laid = live_laid_doubled(laid);
        break;
    }
  }
  return laid;
}

double next_round_laid(const RunState& state) {
  if (!pause_due(state)) {
    // Passing true matches repeat_possible, which answers true for a round that has not paused.
    return laid_per_street(placement_plan(state, {state.repeat, state.double_}, true),
                           state.repeated_per_street);
  }
  // Whether a paused round on "Instant Roulette" repeats depends on the
  // streets its fresh observation finds: the larger of both.
  const RunState::Flags flags = flags_after_pause(state);
  double laid = laid_per_street(placement_plan(state, flags, false), state.repeated_per_street);
  if (state.on_instant_roulette()) {
    laid = std::max(laid,
                    laid_per_street(placement_plan(state, flags, true), state.repeated_per_street));
  }
  return laid;
}

void place_bet(RunState& state) {
  const std::vector<PlacementStep> plan =
      placement_plan(state, {state.repeat, state.double_}, repeat_possible(state));
  TableServices& table_services = state.table_services();
  double laid = 0;
  for (const PlacementStep& step : plan) {
    switch (step.kind) {
      case PlacementStep::Kind::kChips:
        laid = live_laid_with_chips(laid, place_chips(state, step.amount));
        break;
      case PlacementStep::Kind::kRepeat:
        table_services.click_at_repeat(state.initial_balance);
        laid = live_laid_with_chips(laid, state.repeated_per_street);
        state.clock().sleep(step.wait);
        break;
      case PlacementStep::Kind::kDoubles:
        double_bets(state, step.count);
        for (long long i = 0; i < step.count; ++i) laid = live_laid_doubled(laid);
        break;
      case PlacementStep::Kind::kDoubleOnce:
        table_services.click_at_double(state.initial_balance);
        laid = live_laid_doubled(laid);
        break;
    }
  }
  // Stored only after the last step, so if a host call throws midway the state keeps its earlier
  // figure.
  state.laid_per_street = laid;
}

}  // namespace orvanta::live_internal
