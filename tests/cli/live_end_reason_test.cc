// Why `orvanta live` says its run ended: the end the run tells, in words
// with its figures, for each outcome; and the short sentences of a run
// stopped before its end or whose end is not told in full.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "cli/live_answer.h"
#include "strategy/live/live_events.h"
#include "strategy/rules/live_money.h"

namespace orvanta::cli {
namespace {

// The end of a run from 100 with the goal 10, the loss limit 20 and the
// table's limit 1.0 per street, at `balance` with the next stake `stake`.
RunEnded end_at(std::string_view outcome, double balance, double stake, long long rounds) {
  const LiveMoneyRule rule = live_money_rule(0.1, 3, false, 100, 10, 20, 1.0);
  return {outcome, std::nullopt, rounds, balance, rule, {balance, 100, 2, stake}};
}

struct ReasonCase {
  const char* name;
  RunEnded end;
  const char* reason;
};

TEST(EndReason, TellsTheEndTheRunToldInWordsWithItsFigures) {
  const ReasonCase kCases[] = {
      {"Won", end_at(kWon, 110.4, 1, 12),
       "Won: the balance 110.40 USD reached the goal of 110.00 USD (the start 100.00 USD and "
       "the goal 10.00 USD)"},
      {"Lost", end_at(kLost, 83, 24, 9),
       "Lost: the next stake 24.00 USD would pass the floor of 80.00 USD (the loss limit 20.00 "
       "USD below the start)"},
      {"Tied without a round", end_at(kTied, 100, 30, 0),
       "Tied: the run ended at its start balance of 100.00 USD, without a round; the next stake "
       "30.00 USD would pass the floor of 80.00 USD (the loss limit 20.00 USD below the start)"},
      {"Tied at the street limit", end_at(kTied, 100, 12, 7),
       "Tied: the run ended at its start balance of 100.00 USD, neither up nor down; the next "
       "stake per street 1.20 USD would pass the table's limit of 1.00 USD per street"},
      {"Table Limit", end_at(kTableLimit, 97, 12, 5),
       "Table Limit: the next stake per street 1.20 USD would pass the table's limit of 1.00 USD "
       "per street; the run ended at 97.00 USD, above the floor of 80.00 USD"},
  };
  for (const ReasonCase& c : kCases) {
    SCOPED_TRACE(c.name);
    EndReason reason(true);
    reason.run_ended(c.end);
    EXPECT_EQ(reason.reason(std::string(c.end.outcome), c.end.balance, c.end.rounds, "USD"),
              c.reason);
  }
}

TEST(EndReason, ARunStoppedOrNotToldInFullHasTheShortSentence) {
  const RunEnded won = end_at(kWon, 110.4, 1, 12);
  struct Case {
    const char* name;
    bool in_full;
    bool told;
    const char* outcome;
    const char* reason;
  };
  constexpr Case kCases[] = {
      {"stopped by a signal", true, false, kInterrupted,
       "Interrupted: the run was stopped by a signal"},
      {"stopped by an error after its end", true, true, kFailed,
       "Failed: the run was stopped by an error"},
      {"its end not told", true, false, "Won", "Won: the run ended"},
      {"settings from the settings file", false, true, "Won", "Won: the run ended"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EndReason reason(c.in_full);
    if (c.told) reason.run_ended(won);
    EXPECT_EQ(reason.reason(c.outcome, won.balance, won.rounds, "USD"), c.reason);
  }
}

}  // namespace
}  // namespace orvanta::cli
