// `orvanta odds --prog P --depth`: how deep the live run's losing runs go,
// as a table and as JSON.

#ifndef ORVANTA_CLI_STAKE_DEPTH_ANSWER_H_
#define ORVANTA_CLI_STAKE_DEPTH_ANSWER_H_

#include <CLI/CLI.hpp>

#include "cli/json_answer.h"
#include "strategy/estimation/stake_depth.h"

namespace orvanta::cli {

// --depth into `depth`; it needs `prog` (--prog).
void add_depth_option(CLI::App& command, bool& depth, CLI::Option* prog);

// A line "depth of the losing runs:", a table of the levels (the chance of
// reaching each, its largest stake and the balance that stake needs) and
// the expected longest losing run. No answer line.
void print_stake_depth(const StakeDepth& depth, bool full);

// The same for a JSON answer, chances in percent: "levels" (a list of
// {"level", "reached", "largest_stake", "balance_needed"}),
// "losing_runs" (the chance of losing k rounds in a row at least once, k
// from 1), "expected_longest_losing_run", "states".
Json stake_depth_json(const StakeDepth& depth);

}  // namespace orvanta::cli

#endif  // ORVANTA_CLI_STAKE_DEPTH_ANSWER_H_
