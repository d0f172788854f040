// Why `orvanta live` says its run ended: the end the run tells, in words
// with its figures, for each outcome; what a run stopped by a signal left:
// its rounds, the stake on the table and the balance; and the short
// sentences of a run stopped before its end or whose end is not told in
// full.

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <optional>
#include <string>
#include <vector>

#include "cli/live_answer.h"
#include "strategy/live/live_events.h"
#include "strategy/rules/live_money.h"

namespace orvanta::cli {
namespace {

// The end of a run from 100 with the goal 10, the loss limit 20 and the
// table's limit 1.0 per street, at `balance` with the next stake `stake`.
RunEnded end_at(std::string_view outcome, double balance, double stake, long long rounds) {
  // These arguments put the goal at 110 and the floor at 80, the figures the sentences below
  // quote. Stakes cover ten streets, so a stake above 10 passes the limit of 1.0 per street.
  const LiveMoneyRule rule = live_money_rule(0.1, 3, false, 100, 10, 20, 1.0);
  return {outcome, std::nullopt, rounds, balance, rule, {balance, 100, 2, stake}};
}

struct ReasonCase {
  const char* name;
  RunEnded end;
  const char* reason;
};

TEST(EndReason, TellsTheEndTheRunToldInWordsWithItsFigures) {
  // The balance and the next stake decide which limit a sentence names. Lost: 83 - 24 = 59 lies
  // below the floor of 80. Tied without a round: 100 - 30 = 70 does too. Tied at the street limit:
  // 100 - 12 = 88 stays above the floor, but 12 over ten streets is 1.20 each, more than 1.00.
  // Table Limit has the same stake at 97, which leaves 85.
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
    // The outcome, balance and rounds are passed again beside the end already told; the goal, the
    // floor and the next stake can come only from run_ended.
    EXPECT_EQ(reason.reason(std::string(c.end.outcome), c.end.balance, c.end.rounds, "USD"),
              c.reason);
  }
}

TEST(EndReason, ARunStoppedOrNotToldInFullHasTheShortSentence) {
  // One end serves all the cases, so what varies is whether it is told, whether full sentences are
  // asked for, and the outcome given to reason().
  const RunEnded won = end_at(kWon, 110.4, 1, 12);
  struct Case {
    const char* name;
    bool in_full;
    bool told;
    const char* outcome;
    const char* reason;
  };
  // The full sentence needs the flag, a told end and a matching outcome; each row lacks at least
  // one. In the second row the end told is Won, yet the outcome Failed decides the sentence. In
  // the last the end is told but the flag is off.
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

// A round of the run's events: staked with `staked`, and, when `settled`,
// settled at `balance`.
struct Told {
  double staked;
  bool settled;
  // Read only for a settled round; the rows write 0 otherwise.
  double balance;
};

// Each case replays its rounds as events, then stops the run, and checks both the record that
// stop() gives and the sentence made from it.
TEST(EndReason, ARunStoppedBySignalSaysItsRoundsTheStakeLeftOnTheTableAndTheBalance) {
  struct Case {
    const char* name;
    std::vector<Told> told;
    double on_table;  // what the table holds as the run stops
    double balance;   // the record's
    // Empty in the rows where on_table is 0, even if a round was staked and never settled.
    std::optional<StakeLeft> left;
    const char* reason;
  };
  // The balances follow the play: a win returns 1.2 times the stake, so 99 - 3 + 3.6 = 102.6
  // between rounds. In the row settled by the table alone, round 2 is staked but never told as
  // settled, and the table is empty: 99 - 3 + 3.6 = 99.6 is the record's balance. While round 2 is
  // being laid it has no staked event yet, only 0.3 on the table, so its number is one past the
  // last round told and its staked flag is false.
  const Case kCases[] = {
      {"before the first round, nothing laid",
       {},
       0,
       100,
       std::nullopt,
       "Interrupted: stopped by SIGINT before any round was settled, with nothing on the table; "
       "the balance then 100.00 USD"},
      {"the first round staked, not settled",
       {{1, false, 0}},
       1,
       99,
       StakeLeft{1, 1, true},
       "Interrupted: stopped by SIGINT before any round was settled, with round 1 staked and "
       "not settled: its stake of 1.00 USD is left on the table; the balance then 99.00 USD "
       "beside it"},
      {"between rounds",
       {{1, true, 99}, {3, true, 102.6}},
       0,
       102.6,
       std::nullopt,
       "Interrupted: stopped by SIGINT after 2 rounds, with nothing on the table; the balance "
       "then 102.60 USD"},
      {"one round settled, the next being laid",
       {{1, true, 100.2}},
       0.3,
       99.9,
       StakeLeft{2, 0.3, false},
       "Interrupted: stopped by SIGINT after 1 round, while round 2 was being laid: 0.30 USD "
       "of its stake is left on the table; the balance then 99.90 USD beside it"},
      {"round 2 staked, its spin settled by the table alone",
       {{1, true, 99}, {3, false, 0}},
       0,
       99.6,
       std::nullopt,
       "Interrupted: stopped by SIGINT after 1 round, with round 2 staked and its spin settled "
       "by the table, not by the run: nothing is left on the table; the balance then 99.60 USD"},
      {"round 3 staked after two settled",
       {{1, true, 99}, {3, true, 96}, {6, false, 0}},
       6,
       90,
       StakeLeft{3, 6, true},
       "Interrupted: stopped by SIGINT after 2 rounds, with round 3 staked and not settled: its "
       "stake of 6.00 USD is left on the table; the balance then 90.00 USD beside it"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EndReason reason(true);
    long long round = 0;
    for (const Told& told : c.told) {
      ++round;
      // Staking is told before settling, and a round without the second event stays open when the
      // stop comes.
      reason.round_staked({round, told.staked, 0});
      if (told.settled) {
        // Value-initialised, so the members not set below are zero rather than indeterminate.
        SettledRound settled{};
        settled.round = round;
        settled.staked = told.staked;
        settled.balance = told.balance;
        reason.round_settled(settled);
      }
    }
    // Has to follow the events, since the stop is judged by the rounds told so far together with
    // what the table still holds.
    reason.stopped(SIGINT, c.on_table);
    // Fatal, because the optional is dereferenced on the next line.
    ASSERT_TRUE(reason.stop().has_value());
    const RunStop& stop = *reason.stop();
    EXPECT_EQ(stop.signal, SIGINT);
    const auto settled =
        std::count_if(c.told.begin(), c.told.end(), [](const Told& told) { return told.settled; });
    // Rounds only staked do not count: three stakes with two settled give 2.
    EXPECT_EQ(stop.rounds, settled);
    // Fatal on a mismatch, so that the block below never reads an empty optional.
    ASSERT_EQ(stop.left.has_value(), c.left.has_value());
    if (c.left) {
      EXPECT_EQ(stop.left->round, c.left->round);
      EXPECT_DOUBLE_EQ(stop.left->amount, c.left->amount);
      EXPECT_EQ(stop.left->staked, c.left->staked);
    }
    // The balance comes from the case, as stopped() was given none; the rounds are those the stop
    // itself counted.
    EXPECT_EQ(reason.reason(kInterrupted, c.balance, stop.rounds, "USD"), c.reason);
  }
}

TEST(EndReason, AStopTellsNothingOfARunThatEndedOtherwise) {
  // A signal after the run's record (its outcome Won) changes nothing of
  // what it says.
  EndReason reason(true);
  reason.run_ended(end_at(kWon, 110.4, 1, 12));
  // The stop is recorded after the end was told, with nothing on the table. The outcome passed to
  // reason() is still Won, so the full sentence of the end must come back unchanged, with no word
  // of the signal.
  reason.stopped(SIGTERM, 0);
  EXPECT_EQ(reason.reason(std::string(kWon), 110.4, 12, "USD"),
            "Won: the balance 110.40 USD reached the goal of 110.00 USD (the start 100.00 USD and "
            "the goal 10.00 USD)");
}

}  // namespace
}  // namespace orvanta::cli
