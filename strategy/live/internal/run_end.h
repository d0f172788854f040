// The end of a live run whose loop ended normally: the last statistics
// point, the outcome, the run's records and the report e-mail handed to the
// host, and the statistics window handed to the user.

#ifndef ORVANTA_STRATEGY_LIVE_INTERNAL_RUN_END_H_
#define ORVANTA_STRATEGY_LIVE_INTERNAL_RUN_END_H_

#include <optional>
#include <string>
#include <string_view>

#include "strategy/host/clock.h"
#include "strategy/live/internal/run_state.h"
#include "strategy/rules/live_money.h"

namespace orvanta::live_internal {

// The outcomes and their test, from the run's money path (live_money.h).
using orvanta::kLost;
using orvanta::kTableLimit;
using orvanta::kTied;
using orvanta::kWon;
using orvanta::run_outcome;

// "%d/%m/%Y": two-digit day and month, four-digit year.
std::string format_date(const LocalDate& date);

// The end of the run, in the host's order: statistics point, window update,
// format_time, save_balance of the spins and of the balances, save_data,
// send_email from `from_addr`, and the window's run(). The observer is told
// of the end once the outcome is known, before format_time. A host failure
// skips the rest.
void end_run(RunState& state, std::string_view from_addr);

// The loop's test that fails before a round, none when the round is
// played. The loss test covers the next stake, or what the table will lay
// for it when that is more; so does the test of the table's limit per
// street, which the table would otherwise refuse at the placement.
std::optional<LoopEnd> loop_end(const RunState& state);

}  // namespace orvanta::live_internal

#endif  // ORVANTA_STRATEGY_LIVE_INTERNAL_RUN_END_H_
