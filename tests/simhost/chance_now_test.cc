// The chance of the goal now: the money state that each settled round of
// the run tells is looked up, and the figure dropped, told once, where the
// round laid another stake than the rule's or the state has no chance.

#include "simhost/chance_now.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/system_env.h"
#include "simhost/catalogue.h"
#include "simhost/embedded_host.h"
#include "strategy/estimation/live_chance.h"
#include "strategy/estimation/live_odds.h"
#include "strategy/live/live_run.h"
#include "wheel/wheel.h"

namespace orvanta::simhost {
namespace {

using ::testing::HasSubstr;

// Answers a tenth of the balance, in percent, for every state it is asked,
// which it keeps; refuses a state at `unreachable_balance`, or runs out of
// memory there (`out_of_memory`).
class FakeGoalChance final : public GoalChance {
 public:
  explicit FakeGoalChance(std::vector<LiveMoney>& asked, double unreachable_balance = -1,
                          bool out_of_memory = false)
      : asked_(asked), unreachable_balance_(unreachable_balance), out_of_memory_(out_of_memory) {}
  double at_start() const override { return 0.25; }
  double chance(const LiveMoney& money) override {
    if (money.balance == unreachable_balance_ && out_of_memory_) throw std::bad_alloc();
    if (money.balance == unreachable_balance_) throw std::invalid_argument("no such state");
    asked_.push_back(money);
    return money.balance / 1000;
  }

 private:
  std::vector<LiveMoney>& asked_;
  double unreachable_balance_;
  bool out_of_memory_;
};

struct Round {
  double staked, returned, balance;
  LiveMoney after;  // balance, high-water mark, Level, stake
};

// The round `number` as the run tells it, on the rule's stake `stake`.
SettledRound settled(long long number, const Round& round, double stake) {
  return {number, 0, round.returned > 0, round.staked, stake, 1, round.balance, round.after};
}

struct FollowCase {
  const char* name;
  std::vector<Round> rounds;
};

TEST(ChanceNow, LooksUpTheStateThatEachSettledRoundTells) {
  // Two losses, then wins at Level 3 back to the mark: the stake stays 6.0
  // while "Agressive"; "Conservative" lowers it to 2.0 once the deficit
  // (0.4) is below what a won round gains (1.2).
  const std::vector<Round> climb = {
      {1.0, 0, 99, {99, 100, 2, 3.0}},       {3.0, 0, 96, {96, 100, 3, 6.0}},
      {6.0, 7.2, 97.2, {97.2, 100, 3, 6.0}}, {6.0, 7.2, 98.4, {98.4, 100, 3, 6.0}},
      {6.0, 7.2, 99.6, {99.6, 100, 3, 6.0}},
  };
  std::vector<Round> agressive = climb;
  agressive.push_back({6.0, 7.2, 100.8, {100.8, 100.8, 1, 1.0}});
  std::vector<Round> conservative = climb;
  conservative.back().after.bet_amount = 2.0;
  conservative.push_back({2.0, 2.4, 100, {100, 100, 1, 1.0}});
  const FollowCase cases[] = {{"Agressive", agressive}, {"Conservative", conservative}};
  for (const FollowCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<LiveMoney> asked;
    int told = 0;
    ChanceNow chance(std::make_unique<FakeGoalChance>(asked), [&](const std::string&) { ++told; });
    EXPECT_EQ(chance.at_start(), 25);
    EXPECT_EQ(chance.latest(), 25);
    for (std::size_t i = 0; i < c.rounds.size(); ++i) {
      SCOPED_TRACE("round " + std::to_string(i + 1));
      const Round& round = c.rounds[i];
      const auto now = chance.settle(settled(static_cast<long long>(i + 1), round, round.staked));
      ASSERT_TRUE(now.has_value()) << chance.not_computed();
      EXPECT_DOUBLE_EQ(*now, round.balance / 10);
      EXPECT_EQ(chance.latest(), now);
      ASSERT_EQ(asked.size(), i + 1);
      EXPECT_DOUBLE_EQ(asked[i].balance, round.after.balance);
      EXPECT_DOUBLE_EQ(asked[i].initial_balance_1, round.after.initial_balance_1);
      EXPECT_EQ(asked[i].Level, round.after.Level);
      EXPECT_DOUBLE_EQ(asked[i].bet_amount, round.after.bet_amount);
    }
    EXPECT_EQ(told, 0);
    EXPECT_EQ(chance.not_computed(), "");
    // The start and every round, by round.
    const ThinnedCurve& points = chance.curve()->points;
    ASSERT_EQ(points.curve_length, c.rounds.size() + 1);
    EXPECT_EQ(points.spins.front(), 0);
    EXPECT_EQ(points.spins.back(), static_cast<long long>(c.rounds.size()));
    EXPECT_DOUBLE_EQ(points.balances.back(), c.rounds.back().balance / 10);
  }
}

struct DropCase {
  const char* name;
  Round second;  // after a lost first round: 99, Level 2, stake 3.0
  double unreachable_balance;
  const char* why;
  bool out_of_memory = false;
};

TEST(ChanceNow, DropsTheFigureWhereTheRoundLeavesTheRulesPathAndSaysSoOnce) {
  constexpr DropCase kCases[] = {
      {"another stake on the table",
       {4.0, 0, 95, {95, 100, 3, 6.0}},
       -1,
       "round 2 had 4.0 on the table where the run's money path stakes 3.0"},
      {"a state the chain lacks",
       {3.0, 0, 96, {96, 100, 3, 6.0}},
       96,
       "after round 2: no such state"},
      {"a series too large for the memory",
       {3.0, 0, 96, {96, 100, 3, 6.0}},
       96,
       "after round 2: working it out ran out of memory",
       true},
  };
  for (const DropCase& c : kCases) {
    SCOPED_TRACE(c.name);
    std::vector<LiveMoney> asked;
    std::vector<std::string> told;
    ChanceNow chance(
        std::make_unique<FakeGoalChance>(asked, c.unreachable_balance, c.out_of_memory),
        [&](const std::string& why) { told.push_back(why); });
    ASSERT_TRUE(chance.settle(settled(1, {1.0, 0, 99, {99, 100, 2, 3.0}}, 1.0)).has_value());
    EXPECT_EQ(chance.settle(settled(2, c.second, 3.0)), std::nullopt);
    EXPECT_EQ(chance.latest(), std::nullopt);
    // Later rounds, even ones that would fit, have no figure.
    EXPECT_EQ(chance.settle(settled(3, {6.0, 7.2, 97.2, {97.2, 100, 3, 6.0}}, 6.0)), std::nullopt);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_THAT(told[0], HasSubstr(c.why));
    EXPECT_EQ(chance.not_computed(), told[0]);
    EXPECT_EQ(chance.curve()->not_computed, told[0]);
    EXPECT_EQ(chance.at_start(), 25);
    EXPECT_EQ(chance.curve()->points.curve_length, 2u);
    EXPECT_EQ(asked.size(), 1u);
  }
}

TEST(ChanceNow, WithoutTheFigureItIsToldAtOnceAndEveryRoundHasNone) {
  std::vector<std::string> told;
  ChanceNow chance("the chain is too large", [&](const std::string& why) { told.push_back(why); });
  EXPECT_EQ(told, std::vector<std::string>{"the chain is too large"});
  EXPECT_EQ(chance.at_start(), std::nullopt);
  EXPECT_EQ(chance.latest(), std::nullopt);
  EXPECT_EQ(chance.settle(settled(1, {1.0, 0, 99, {99, 100, 2, 3.0}}, 1.0)), std::nullopt);
  EXPECT_EQ(chance.curve()->points.curve_length, 0u);
  EXPECT_EQ(told.size(), 1u);
}

TEST(ChanceNow, WaitingForTheStartItHasNoFigureThenTheChanceOrTheReasonItIsGiven) {
  std::vector<std::string> told;
  const ChanceNow::Tell tell = [&](const std::string& why) { told.push_back(why); };
  ChanceNow started(tell);
  EXPECT_TRUE(started.waiting());
  EXPECT_EQ(started.at_start(), std::nullopt);
  EXPECT_EQ(started.latest(), std::nullopt);
  std::vector<LiveMoney> asked;
  started.start(std::make_unique<FakeGoalChance>(asked));
  EXPECT_FALSE(started.waiting());
  EXPECT_EQ(started.at_start(), 25);
  EXPECT_EQ(started.latest(), 25);
  EXPECT_EQ(started.curve()->at_start, 25);
  EXPECT_EQ(started.settle(settled(1, {1.0, 0, 99, {99, 100, 2, 3.0}}, 1.0)), 9.9);
  EXPECT_THROW(started.start(std::make_unique<FakeGoalChance>(asked)), std::logic_error);

  ChanceNow refused(tell);
  refused.refuse("the chain is too large");
  EXPECT_FALSE(refused.waiting());
  EXPECT_EQ(refused.not_computed(), "the chain is too large");
  EXPECT_EQ(refused.settle(settled(1, {1.0, 0, 99, {99, 100, 2, 3.0}}, 1.0)), std::nullopt);
  EXPECT_EQ(told, std::vector<std::string>{"the chain is too large"});
}

// The exact chance of the goal of the live rule, with the states asked of it.
class RecordingLiveChance final : public GoalChance {
 public:
  RecordingLiveChance(const LiveMoneyRule& rule, std::vector<LiveMoney>& asked)
      : chance_(rule), asked_(asked) {}
  double at_start() const override { return chance_.at_start(); }
  double chance(const LiveMoney& money) override {
    asked_.push_back(money);
    return chance_.chance(money);
  }

 private:
  LiveChance chance_;
  std::vector<LiveMoney>& asked_;
};

// A series start at balance B of a run with start balance I, goal G and
// loss limit L is the start of a fresh run with start balance B and the
// same goal balance T = I + G and loss floor F = I - L, as the run's tests
// compute them: "same" means the very doubles, for a balance on the floor
// plus the stake is common, and a floor one ulp off would end the run
// there or not. So the fresh run's goal is T - B and its loss limit B - F,
// not rounded to cents: each is exact while B lies within a factor of two
// of T and of F (Sterbenz), and B + (T - B) and B - (B - F) are then T and
// F again, which the cases check. Rounded to cents (as a user would type
// them), B - F for B = 21.2 gives back a floor one ulp above 12.
LiveMoneyRule fresh_run(const LiveMoneyRule& rule, double balance) {
  const double goal_balance = rule.initial_balance + rule.goal;
  const double floor = rule.initial_balance - rule.max_loss;
  LiveMoneyRule fresh = rule;
  fresh.initial_balance = balance;
  fresh.goal = goal_balance - balance;
  fresh.max_loss = balance - floor;
  EXPECT_EQ(fresh.initial_balance + fresh.goal, goal_balance) << balance;
  EXPECT_EQ(fresh.initial_balance - fresh.max_loss, floor) << balance;
  return fresh;
}

struct SeriesStartCase {
  const char* mode;
  double balance;
  double goal, max_loss;  // of the fresh run, near whole cents
};

TEST(ChanceNowOnTheTable, ASeriesStartHasTheChanceOfAFreshRunFromThere) {
  // Start balance 20, goal 3 (goal balance 23), loss limit 8 (floor 12).
  constexpr SeriesStartCase kCases[] = {
      {"Agressive", 20, 3, 8},
      {"Agressive", 21.2, 1.8, 9.2},
      {"Conservative", 20.4, 2.6, 8.4},
      {"Conservative", 22.8, 0.2, 10.8},
  };
  for (const SeriesStartCase& c : kCases) {
    SCOPED_TRACE(std::string(c.mode) + " from " + std::to_string(c.balance));
    const LiveMoneyRule rule = live_rule(0.1, 2, c.mode, 20, 3, 8, 100);
    const LiveMoneyRule fresh = fresh_run(rule, c.balance);
    EXPECT_NEAR(fresh.goal, c.goal, 1e-12);
    EXPECT_NEAR(fresh.max_loss, c.max_loss, 1e-12);
    LiveChance chance(rule);
    const LiveMoney series_start{c.balance, c.balance, 1, 1.0};
    EXPECT_NEAR(chance.chance(series_start), live_odds(fresh).won, 1e-12);
  }
}

struct TableRunCase {
  std::uint64_t seed;
  const char* mode;
};

// Runs on the embedded host: every round's figure, from the states followed
// along the table's rounds, is the exact chance of a fresh run wherever a
// series starts, and 100 or 0 by the outcome once the run has ended.
TEST(ChanceNowOnTheTable, ALiveRunsFiguresAreThoseOfFreshRunsFromItsSeriesStarts) {
  constexpr TableRunCase kCases[] = {{1, "Agressive"}, {2, "Conservative"}, {5, "Conservative"}};
  for (const TableRunCase& c : kCases) {
    SCOPED_TRACE(std::string(c.mode) + ", seed " + std::to_string(c.seed));
    wheel::SeededWheel wheel(c.seed);
    EmbeddedHostOptions options;
    options.table.balance = 20;
    const double max_street =
        Catalogue::builtin().table(kDefaultCasino, kDefaultTable).max_bets.at(2);
    const LiveMoneyRule rule = live_rule(0.1, 2, c.mode, 20, 3, 8, max_street);
    std::vector<LiveMoney> asked;
    ChanceNow listening(std::make_unique<RecordingLiveChance>(rule, asked),
                        [](const std::string& why) { ADD_FAILURE() << "not computed: " << why; });
    ChanceNow* chance = &listening;
    options.observers.push_back(chance);
    options.table.chance_now = [chance](const RoundRow&, double) { return chance->latest(); };
    EmbeddedHost host(Catalogue::builtin(), wheel, system_env(), std::move(options));
    ASSERT_EQ(host.table().max_street(), max_street);
    EXPECT_EQ(chance->at_start(), 100 * live_odds(rule).won);
    LiveServices services = host.services();
    Orvanta_Strategy(services, kDefaultCasino, kDefaultTable, 0.1, 20, 3, 8,
                     RunSettings{0, 0, 2, c.mode}, false);

    const RunRecords& records = host.table().run_records();
    ASSERT_LE(records.round_count(), static_cast<long long>(kKeptRounds));
    const std::vector<RoundRow>& rows = records.first_rounds();
    ASSERT_EQ(asked.size(), rows.size());
    int series_starts = 0;
    for (std::size_t i = 0; i + 1 < rows.size(); ++i) {
      const LiveMoney& state = asked[i];
      ASSERT_TRUE(rows[i].chance_now.has_value()) << "round " << rows[i].round;
      EXPECT_EQ(state.balance, rows[i].balance);
      if (state.Level != 1 || state.balance != state.initial_balance_1) continue;
      EXPECT_NEAR(*rows[i].chance_now, 100 * live_odds(fresh_run(rule, state.balance)).won, 1e-10)
          << "round " << rows[i].round;
      ++series_starts;
    }
    EXPECT_GE(series_starts, 10);
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.back().chance_now, host.table().records().back().outcome == kWon ? 100 : 0);
    EXPECT_EQ(chance->latest(), rows.back().chance_now);
    EXPECT_EQ(chance->not_computed(), "");
  }
}

}  // namespace
}  // namespace orvanta::simhost
