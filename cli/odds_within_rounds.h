// `orvanta odds --max-rounds N`: the chance of each end of a run within N
// rounds and of still playing after them, with the mean balance of each,
// for the described rule and the live one, as text and as JSON.

#ifndef ORVANTA_CLI_ODDS_WITHIN_ROUNDS_H_
#define ORVANTA_CLI_ODDS_WITHIN_ROUNDS_H_

#include <CLI/CLI.hpp>
#include <cstdint>
#include <memory>
#include <string>

#include "cli/json_answer.h"
#include "cli/progress_line.h"
#include "strategy/estimation/round_limited_odds.h"

namespace orvanta::cli {

// --max-rounds into `max_rounds` (0: not given), a whole number from 1 to
// kMostRoundLimit.
CLI::Option* add_max_rounds_option(CLI::App& command, long long& max_rounds);

// The progress of the odds within `max_rounds` rounds on stderr, as a
// ProgressLine shows it, for as long as the object lives.
class RoundsProgress {
 public:
  explicit RoundsProgress(long long max_rounds);
  ~RoundsProgress();
  RoundsProgress(const RoundsProgress&) = delete;
  RoundsProgress& operator=(const RoundsProgress&) = delete;

  RoundsProgressFn fn();
  // The work is done: the line is cleared, or a log gets its last line.
  void finish();

 private:
  std::string text() const;

  long long max_rounds_;
  long long rounds_ = 0;
  std::uint64_t state_rounds_ = 0;
  std::unique_ptr<ProgressLine> line_;
};

// The figures as lines "within N rounds:", then one line for each end
// ("goal reached", "stopped by the loss floor" for the described rule,
// "Won", "Lost", "Tied", "Table Limit" for the live one) and "still
// playing", each with its chance and mean balance, and the mean rounds.
// No answer line.
void print_odds_within_rounds(const RoundLimitedOdds& odds, bool live, bool full);

// The same for a JSON answer, chances in percent and a mean balance of
// null where its chance is 0: "max_rounds", "rounds_worked", one object
// {"chance", "expected_balance"} for each end under the keys of the exact
// odds ("won", "stopped_by_the_loss_floor"; "won", "lost", "tied",
// "table_limit"), "still_playing", "expected_rounds", "state_rounds".
Json odds_within_rounds_json(const RoundLimitedOdds& odds, bool live);

}  // namespace orvanta::cli

#endif  // ORVANTA_CLI_ODDS_WITHIN_ROUNDS_H_
