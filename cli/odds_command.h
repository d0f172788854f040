// What `orvanta odds` and the estimates share: the exact odds with a
// progress report on stderr once the work takes more than a moment, their
// --max-states option, and how a chance and a sampled interval are printed.

#ifndef ORVANTA_CLI_ODDS_COMMAND_H_
#define ORVANTA_CLI_ODDS_COMMAND_H_

#include <CLI/CLI.hpp>
#include <cstdint>
#include <string>

#include "cli/json_answer.h"
#include "parallel/thread_pool.h"
#include "strategy/estimation/exact_odds.h"
#include "strategy/estimation/live_odds.h"
#include "strategy/estimation/simulated_run.h"
#include "strategy/estimation/wilson.h"

namespace orvanta::cli {

// The exact odds of a run, its series on `pool`; `what` names the run in the
// progress report. On a terminal the report is one line redrawn in place;
// elsewhere (a log) a plain line now and then, without carriage returns or
// escape codes.
ExactOdds exact_odds_with_progress(const RunLimits& limits, std::uint64_t max_states,
                                   const std::string& what, parallel::ThreadPool& pool);

// The live rule's exact odds, its series on `pool`, with the same progress
// report; the distribution of the final balance only where `final_balances`.
LiveOdds live_odds_with_progress(const LiveMoneyRule& rule, std::uint64_t max_states,
                                 parallel::ThreadPool& pool, bool final_balances = true);

// The pool's for_each, for the computations that take one.
ForEachIndex pool_for_each(parallel::ThreadPool& pool);

// A chance from 0 to 1 as a percentage, the way format_percentage prints
// one: "62.65", or "62.64583..." with `full_precision`.
std::string format_percent(double chance, bool full_precision = false);

// The 95 % Wilson interval of a percentage of `runs` sampled runs.
WilsonInterval sampled_wilson(double percentage, std::int64_t runs);

// That interval as text, e.g. "61.69 to 63.58".
std::string sampled_interval(double percentage);

// The notice beside a sampled percentage: "95% confidence interval:
// 61.69 to 63.58 (Wilson, 10000 runs)"; `runs` names what was sampled.
std::string interval_line(double percentage, const std::string& runs = "runs");

// The interval of a JSON answer: {"confidence": 0.95, "method": "Wilson",
// "runs": 10000, "low": ..., "high": ...}, low and high in percent.
Json interval_json(double percentage);

// The exact odds of a run for a JSON answer, chances in percent: "won",
// "stopped_by_the_loss_floor", "expected_final_balance", "expected_loss",
// "expected_rounds", "largest_stake", "largest_level", "states", "series".
Json exact_odds_json(const ExactOdds& odds);

// --max-states, the limit of the exact odds' work, into `max_states`;
// `help` says what it refuses.
void add_max_states_option(CLI::App& command, std::uint64_t& max_states, const std::string& help);

}  // namespace orvanta::cli

#endif  // ORVANTA_CLI_ODDS_COMMAND_H_
