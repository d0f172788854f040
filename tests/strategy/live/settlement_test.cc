// Settlement and progression of a round, on a run state in the middle of a
// run.

#include "strategy/live/internal/settlement.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "strategy/live/internal/placement.h"
#include "strategy/rules/money.h"
#include "tests/fakes/fake_host.h"
#include "tests/strategy/live/run_state_for_test.h"

namespace orvanta::live_internal {
namespace {

using fakes::FakeHost;
using fakes::run_state;

// Streets 3 and 7 are left out: 10 (street 3) and 0 lose, 1 (street 0) wins.
constexpr int kLoses = 10;
constexpr int kWins = 1;

// As a placement that laid the stake leaves the state.
void lay_stake(RunState& state) { state.laid_per_street = round2(state.bet_amount / 10); }

TEST(SettleRoundTest, WorkedExampleInBothModes) {
  struct Row {
    int result;
    double balance;
    long long Level;
    double bet_amount;
    bool repeat, double_;
    long long Level_pause;
  };
  struct Case {
    const char* mode;
    Row rows[6];
  };
  constexpr Case kCases[] = {
      {"Agressive",
       {{kLoses, 99.0, 2, 3.0, true, true, 2},
        {0, 96.0, 3, 6.0, true, true, 3},
        {kWins, 97.2, 3, 6.0, true, false, 3},
        {kWins, 98.4, 3, 6.0, true, false, 3},
        {kWins, 99.6, 3, 6.0, true, false, 3},
        {kWins, 100.8, 1, 1.0, false, false, 3}}},
      {"Conservative",
       {{kLoses, 99.0, 2, 3.0, true, true, 2},
        {0, 96.0, 3, 6.0, true, true, 3},
        {kWins, 97.2, 3, 6.0, true, false, 3},
        {kWins, 98.4, 3, 6.0, true, false, 3},
        {kWins, 99.6, 3, 2.0, true, false, 3},
        {kWins, 100.0, 1, 1.0, false, false, 3}}},
  };
  for (const Case& c : kCases) {
    FakeHost host;
    RunState state = run_state(host);
    state.number.option = c.mode;
    for (const Row& row : c.rows) host.table.results.push_back(row.result);
    long long round = 0;
    for (const Row& row : c.rows) {
      SCOPED_TRACE(std::string(c.mode) + " round " + std::to_string(++round));
      lay_stake(state);
      settle_round(state);
      EXPECT_EQ(state.balance, row.balance);
      EXPECT_EQ(state.Level, row.Level);
      EXPECT_EQ(state.bet_amount, row.bet_amount);
      EXPECT_EQ(state.repeat, row.repeat);
      EXPECT_EQ(state.double_, row.double_);
      EXPECT_EQ(state.Level_pause, row.Level_pause);
      EXPECT_EQ(state.pause_possibility, row.double_);
      EXPECT_EQ(state.spin, round + 1);
      EXPECT_FALSE(state.first_round);
    }
    EXPECT_EQ(state.initial_balance_1, c.rows[5].balance);
    std::vector<std::string> expected;
    for (int i = 0; i < 6; ++i) {
      expected.insert(expected.end(), {"bet_time_closed()", "can_I_bet()", "result_check(1)"});
    }
    EXPECT_EQ(host.log.texts(), expected);
  }
}

// A table that answers at once is asked again after half a second, each
// question in its own loop, until the round can be settled.
TEST(SettleRoundTest, FalseAnswersAreAskedAgainUntilTheRoundIsSettled) {
  struct Case {
    const char* name;
    std::deque<bool> closed, open;
    std::vector<std::string> calls;
  };
  const Case kCases[] = {
      {"betting closes late",
       {false, false},
       {},
       {"bet_time_closed()", "sleep(0.5)", "bet_time_closed()", "sleep(0.5)", "bet_time_closed()",
        "can_I_bet()", "result_check(1)"}},
      {"the spin ends late",
       {},
       {false},
       {"bet_time_closed()", "can_I_bet()", "sleep(0.5)", "can_I_bet()", "result_check(1)"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    FakeHost host;
    RunState state = run_state(host);
    state.first_round = true;
    state.bet_amount = 3.004;
    state.laid_per_street = 0.3;
    host.table.bet_time_closed_answers = c.closed;
    host.table.can_I_bet_answers = c.open;
    host.table.results = {kLoses};
    settle_round(state);
    EXPECT_EQ(state.balance, 97.0);
    EXPECT_EQ(state.spin, 2);
    EXPECT_FALSE(state.first_round);
    EXPECT_EQ(state.Level, 2);
    EXPECT_EQ(host.log.texts(), c.calls);
  }
}

// The rule's stake is not the account: a round is debited and paid what
// its placement laid, and a round that laid nothing is neither debited
// nor settled, though the run waits for its spin to pass.
TEST(SettleRoundTest, TheAccountIsWhatThePlacementLaid) {
  struct Case {
    const char* name;
    double laid_per_street;
    int result;
    double balance;
    long long spin;
    std::vector<std::string> calls;
  };
  const Case kCases[] = {
      {"nothing laid", 0, kWins, 100, 1, {"bet_time_closed()", "can_I_bet()"}},
      {"more laid than the stake, won",
       0.2,
       kWins,
       100.4,
       2,
       {"bet_time_closed()", "can_I_bet()", "result_check(1)"}},
      {"less laid than the stake, lost",
       0.05,
       kLoses,
       99.5,
       2,
       {"bet_time_closed()", "can_I_bet()", "result_check(1)"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    FakeHost host;
    RunState state = run_state(host);
    state.laid_per_street = c.laid_per_street;
    host.table.results = {c.result};
    settle_round(state);
    EXPECT_EQ(state.balance, c.balance);
    EXPECT_EQ(state.spin, c.spin);
    EXPECT_EQ(host.log.texts(), c.calls);
  }
}

TEST(SettleRoundTest, AWinThatReachesTheMarkExactlyEndsTheSeries) {
  FakeHost host;
  RunState state = run_state(host);
  state.balance = 99.8;
  state.Level = 3;
  state.repeat = true;
  host.table.results = {kWins};
  lay_stake(state);
  settle_round(state);
  EXPECT_EQ(state.balance, 100.0);
  EXPECT_EQ(state.initial_balance_1, 100.0);
  EXPECT_EQ(state.Level, 1);
  EXPECT_FALSE(state.repeat);
}

TEST(SettleRoundTest, StakesOfALosingSeries) {
  struct Case {
    long long prog;
    double base_unit;
    double stakes[5];
  };
  constexpr Case kCases[] = {
      {3, 0.1, {1.0, 3.0, 6.0, 12.0, 24.0}},
      {2, 0.5, {5.0, 10.0, 20.0, 40.0, 80.0}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.prog);
    FakeHost host;
    RunState state(host.services, "Simulated Casino", "Simulated Roulette", c.base_unit, false);
    state.number = {0, 0, c.prog, "Agressive"};
    state.initial_balance = state.initial_balance_1 = state.balance = 1000;
    state.bet_amount = 10 * c.base_unit;
    state.streets_chosen = true;
    state.streets = {0, 1, 2, 4, 5, 6, 8, 9, 10, 11};
    host.table.results.assign(4, kLoses);
    for (const double stake : c.stakes) {
      EXPECT_EQ(state.bet_amount, stake);
      lay_stake(state);
      if (!host.table.results.empty()) settle_round(state);
    }
  }
}

// A prog that is not a whole number stakes (10 * prog) * base_unit at level
// 2, and the placement of level 2 repeats, doubles and tops up as
// power_and_remainder(prog) says.
TEST(SettleRoundTest, ARealProgIsUsedAsItIs) {
  struct Case {
    double prog;
    double level_2_stake;
    long long doubles;
    double top_up;  // per street, 0 for none
  };
  constexpr Case kCases[] = {
      {3.5, 3.5, 1, 0.15},
      {2.5, 2.5, 1, 0.05},
      {1.5, 1.5, 0, 0.05},
      {4.25, 4.25, 2, 0.03},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.prog);
    FakeHost host;
    RunState state = run_state(host);
    state.number_extra.real_prog = c.prog;
    host.table.results.assign(1, kLoses);
    lay_stake(state);
    settle_round(state);
    EXPECT_EQ(state.Level, 2);
    EXPECT_EQ(state.bet_amount, c.level_2_stake);
    const std::vector<PlacementStep> plan = placement_plan(state, {true, true}, true);
    ASSERT_GE(plan.size(), 2u);
    EXPECT_EQ(plan[0].kind, PlacementStep::Kind::kRepeat);
    EXPECT_EQ(plan[1].kind, PlacementStep::Kind::kDoubles);
    EXPECT_EQ(plan[1].count, c.doubles);
    if (c.top_up == 0) {
      EXPECT_EQ(plan.size(), 2u);
    } else {
      ASSERT_EQ(plan.size(), 3u);
      EXPECT_EQ(plan[2].amount, c.top_up);
    }
  }
}

TEST(SettleRoundTest, ASpinResultBeforeAnyStreetWasChosenFails) {
  FakeHost host;
  RunState state = run_state(host);
  state.streets_chosen = false;
  state.streets.clear();
  state.laid_per_street = 0.1;
  host.table.results = {5};
  EXPECT_THROW(settle_round(state), std::runtime_error);
}

// A win nets twice the stake per street, so half the deficit per street wins it back. That half is
// rounded up to what whole chips can make and is at least one base unit. A deficit of twice the
// present stake per street or more leaves the stake unchanged.
TEST(ConservativeRecoveryTest, StakesWhatWinsTheDeficitBack) {
  struct Case {
    double bet_amount, base_unit, initial_balance_1, balance;
    double expected;
  };
  constexpr Case kCases[] = {
      {6.0, 0.1, 100, 99.6, 2.0},          // half of 0.4, in tenths
      {6.0, 0.1, 100, 99.0, 5.0},          // half of 1.0
      {6.0, 0.1, 100, 98.8, 6.0},          // a deficit of exactly twice the stake per street
      {6.0, 0.1, 100, 97.2, 6.0},          // a deficit above it
      {0.9, 0.05, 100, 99.82, 0.9},        // exactly twice, in hundredths: 10 * 0.09 would differ
      {2.0, 0.05, 100, 99.65, 2.0},        // 0.18 in hundredths: four 0.05 chips make 0.2
      {2.0, 0.05, 100, 99.8, 1.0},         // 0.1: two base units exactly
      {6.0, 0.2, 100, 99.4, 4.0},          // 0.3 in tenths: two 0.2 chips make 0.4
      {6.0, 0.01, 100, 99.65, 10 * 0.18},  // hundredths are whole base units of 0.01
      {3.0, 0.1, 100, 99.9, 1.0},          // one base unit exactly
      {3.0, 0.5, 100, 99.6, 5.0},          // 0.2 per street is below one base unit
      {1.0, 0.05, 100, 99.98, 0.5},        // 0.01 per street is below one base unit
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(fakes::num(c.bet_amount) + " " + fakes::num(c.base_unit) + " " +
                 fakes::num(c.balance));
    EXPECT_EQ(conservative_recovery(c.bet_amount, c.base_unit, c.initial_balance_1, c.balance),
              c.expected);
  }
}

TEST(SettleRoundTest, TheUnroundedRecoveryStakeIsDebitedRounded) {
  FakeHost host;
  RunState state(host.services, "BCGame", "BCGame Roulette", 0.01, false);
  state.number = {0, 0, 3, "Conservative"};
  state.initial_balance = state.initial_balance_1 = 100;
  state.balance = 99.25;
  state.bet_amount = 2.0;
  state.Level = 3;
  state.streets_chosen = true;
  state.streets = {0, 1, 2, 4, 5, 6, 8, 9, 10, 11};
  host.table.results = {kWins, kLoses};
  lay_stake(state);
  settle_round(state);
  EXPECT_EQ(state.balance, 99.65);
  EXPECT_EQ(state.bet_amount, 10 * 0.18);
  lay_stake(state);  // 0.18 per street
  settle_round(state);
  EXPECT_EQ(state.balance, 97.85);
}

}  // namespace
}  // namespace orvanta::live_internal
