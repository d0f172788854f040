// The exact odds, worked out on the thread pool, with a progress report on
// stderr once the work takes more than a moment.

#ifndef ORVANTA_CLI_ODDS_WITH_PROGRESS_H_
#define ORVANTA_CLI_ODDS_WITH_PROGRESS_H_

#include <cstdint>
#include <string>

#include "parallel/thread_pool.h"
#include "strategy/estimation/exact_odds.h"
#include "strategy/estimation/live_odds.h"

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

}  // namespace orvanta::cli

#endif  // ORVANTA_CLI_ODDS_WITH_PROGRESS_H_
