/*
 * Builds one ordered JSON object from the computed odds, so the order of the initializer below is
 * the order of the keys; the amounts pass through json_number because they may be infinite or NaN.
 */
#include "cli/exact_odds_json.h"

namespace orvanta::cli {

Json exact_odds_json(const ExactOdds& odds) {
  return {{"won", 100 * odds.goal_probability},
          {"stopped_by_the_loss_floor", 100 * odds.floor_probability},
          {"expected_final_balance", json_number(odds.expected_final_balance)},
          {"expected_loss", json_number(odds.expected_loss)},
          {"expected_rounds", json_number(odds.expected_spins)},
          {"largest_stake", json_number(odds.largest_stake)},
          {"largest_level", odds.largest_level},
          {"states", odds.states},
          {"series", odds.series}};
}

}  // namespace orvanta::cli
