#include "cli/goal_notice.h"

#include <iostream>

#include "cli/amount_format.h"
#include "strategy/rules/money.h"

namespace orvanta::cli {

std::optional<std::string> goal_met_notice(double goal) {
  // A run settles amounts to the cent: its goal is the rounded one.
  if (!(round2(goal) <= 0)) return std::nullopt;
  std::string notice = "orvanta: a goal of " + format_amount(goal, true) +
                       " is met before the first spin: every run ends Won without a round";
  if (goal > 0) notice += " (the table settles amounts to 0.01, and it rounds to 0.00)";
  return notice;
}

void notice_goal_met(double goal) {
  if (const auto notice = goal_met_notice(goal)) std::cerr << *notice << '\n';
}

}  // namespace orvanta::cli
