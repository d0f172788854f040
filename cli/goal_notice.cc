/*
 * Decides from the goal alone whether the user needs a notice, and which: met at once because it
 * is zero or less, met because it rounds to nothing, or played for as a rounded amount.
 */
#include "cli/goal_notice.h"

#include <cmath>
#include <iostream>

#include "base/number_text.h"
#include "cli/amount_format.h"
#include "strategy/rules/money.h"

namespace orvanta::cli {

std::optional<std::string> goal_met_notice(double goal) {
  // NaN is tested apart because it compares false with 0.01 and would otherwise go on to the
  // notices.
  if (std::isnan(goal) || goal >= 0.01) return std::nullopt;
  const std::string shown = told_amount(goal);
  constexpr char kMet[] = "so it is met before the first spin: every run ends Won without a round";
  if (goal <= 0) return "orvanta: the goal " + shown + " is zero or less, " + kMet;
  // A run settles amounts to the cent: its goal is the rounded one.
  const std::string below = "orvanta: the goal " + shown +
                            " is below the smallest amount the table settles, 0.01, and rounds to ";
  // A goal of 0.004 rounds to 0.00 and is met at once, while 0.007 is played for as 0.01.
  if (round2(goal) <= 0) return below + "0.00, " + kMet;
  return below + base::fixed_text(round2(goal), 2) + ": a run plays for that";
}

void notice_goal_met(double goal) {
  if (const auto notice = goal_met_notice(goal)) std::cerr << *notice << '\n';
}

}  // namespace orvanta::cli
