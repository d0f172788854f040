// The exact odds of a run as a JSON answer gives them.

#ifndef ORVANTA_CLI_EXACT_ODDS_JSON_H_
#define ORVANTA_CLI_EXACT_ODDS_JSON_H_

#include "cli/json_answer.h"
#include "strategy/estimation/exact_odds.h"

namespace orvanta::cli {

// The exact odds of a run for a JSON answer, chances in percent: "won",
// "stopped_by_the_loss_floor", "expected_final_balance", "expected_loss",
// "expected_rounds", "largest_stake", "largest_level", "states", "series".
Json exact_odds_json(const ExactOdds& odds);

}  // namespace orvanta::cli

#endif  // ORVANTA_CLI_EXACT_ODDS_JSON_H_
