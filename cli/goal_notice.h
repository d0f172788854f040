// The notice on standard error for a goal below the table's cent: one that
// every run meets before its first spin (zero or less, or so small that it
// rounds to nothing), or one that a run plays for rounded up to 0.01.

#ifndef ORVANTA_CLI_GOAL_NOTICE_H_
#define ORVANTA_CLI_GOAL_NOTICE_H_

#include <optional>
#include <string>

namespace orvanta::cli {

// The notice for `goal` (as the user gave it), or nothing when a run has
// to play for it.
std::optional<std::string> goal_met_notice(double goal);

// Prints goal_met_notice(goal), if any, on standard error.
void notice_goal_met(double goal);

}  // namespace orvanta::cli

#endif  // ORVANTA_CLI_GOAL_NOTICE_H_
