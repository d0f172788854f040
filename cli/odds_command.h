// What `orvanta odds` and the estimates share: the exact odds with a
// progress line on stderr once the work takes more than a moment, their
// --max-states option, and how a chance and a sampled interval are printed.

#ifndef ORVANTA_CLI_ODDS_COMMAND_H_
#define ORVANTA_CLI_ODDS_COMMAND_H_

#include <CLI/CLI.hpp>
#include <cstdint>
#include <string>

#include "parallel/thread_pool.h"
#include "strategy/estimation/exact_odds.h"
#include "strategy/estimation/simulated_run.h"

namespace orvanta::cli {

// The exact odds of a run, its series on `pool`; `what` names the run in the
// progress line.
ExactOdds exact_odds_with_progress(const RunLimits& limits, std::uint64_t max_states,
                                   const std::string& what, parallel::ThreadPool& pool);

// A chance from 0 to 1 as a percentage with four decimals, e.g. "62.6458".
std::string format_percent(double chance);

// The 95 % Wilson interval of a percentage of kRepetitions sampled runs,
// e.g. "61.69 to 63.58".
std::string sampled_interval(double percentage);

// The line that follows a sampled percentage: "95% confidence interval:
// 61.69 to 63.58 (Wilson, 10000 runs)".
std::string interval_line(double percentage);

// --max-states, the limit of the exact odds' work, into `max_states`;
// `help` says what it refuses.
void add_max_states_option(CLI::App& command, std::uint64_t& max_states, const std::string& help);

}  // namespace orvanta::cli

#endif  // ORVANTA_CLI_ODDS_COMMAND_H_
