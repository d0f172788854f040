// The chance of the goal now: the money state followed from the table's
// rounds, checked against the table, and the figure dropped, told once,
// where the two part.

#include "simhost/chance_now.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace orvanta::simhost {
namespace {

using ::testing::HasSubstr;

// Answers a tenth of the balance, in percent, for every state it is asked,
// which it keeps; refuses a state at `unreachable_balance`.
class FakeGoalChance final : public GoalChance {
 public:
  explicit FakeGoalChance(std::vector<LiveMoney>& asked, double unreachable_balance = -1)
      : asked_(asked), unreachable_balance_(unreachable_balance) {}
  double at_start() const override { return 0.25; }
  double chance(const LiveMoney& money) override {
    if (money.balance == unreachable_balance_) throw std::invalid_argument("no such state");
    asked_.push_back(money);
    return money.balance / 1000;
  }

 private:
  std::vector<LiveMoney>& asked_;
  double unreachable_balance_;
};

LiveMoneyRule rule(bool conservative) {
  return live_money_rule(0.1, 3, conservative, 100, 10, 50, 100);
}

struct Round {
  double staked, returned, balance;
  LiveMoney after;  // balance, high-water mark, Level, stake
};

struct FollowCase {
  const char* name;
  bool conservative;
  std::vector<Round> rounds;
};

TEST(ChanceNow, FollowsTheRunsMoneyFromTheTablesRounds) {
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
  const FollowCase cases[] = {{"Agressive", false, agressive},
                              {"Conservative", true, conservative}};
  for (const FollowCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<LiveMoney> asked;
    int told = 0;
    ChanceNow chance(rule(c.conservative), std::make_unique<FakeGoalChance>(asked),
                     [&](const std::string&) { ++told; });
    EXPECT_EQ(chance.at_start(), 25);
    EXPECT_EQ(chance.latest(), 25);
    for (std::size_t i = 0; i < c.rounds.size(); ++i) {
      SCOPED_TRACE("round " + std::to_string(i + 1));
      const Round& round = c.rounds[i];
      const auto now = chance.settle(round.staked, round.returned, round.balance);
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
};

TEST(ChanceNow, DropsTheFigureWhereTheTableAndThePathPartAndSaysSoOnce) {
  constexpr DropCase kCases[] = {
      {"another stake on the table", {4.0, 0, 95, {}}, -1, "round 2 had 4.0 on the table"},
      {"another balance", {3.0, 0, 95.5, {}}, -1, "the table's balance is 95.5"},
      {"a won round told as lost", {3.0, 0, 99.6, {}}, -1, "the table's balance is 99.6"},
      {"a state the chain lacks", {3.0, 0, 96, {}}, 96, "after round 2: no such state"},
  };
  for (const DropCase& c : kCases) {
    SCOPED_TRACE(c.name);
    std::vector<LiveMoney> asked;
    std::vector<std::string> told;
    ChanceNow chance(rule(false), std::make_unique<FakeGoalChance>(asked, c.unreachable_balance),
                     [&](const std::string& why) { told.push_back(why); });
    ASSERT_TRUE(chance.settle(1.0, 0, 99).has_value());
    EXPECT_EQ(chance.settle(c.second.staked, c.second.returned, c.second.balance), std::nullopt);
    EXPECT_EQ(chance.latest(), std::nullopt);
    // Later rounds, even ones that would fit, have no figure.
    EXPECT_EQ(chance.settle(6.0, 7.2, 97.2), std::nullopt);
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
  EXPECT_EQ(chance.settle(1.0, 0, 99), std::nullopt);
  EXPECT_EQ(chance.curve()->points.curve_length, 0u);
  EXPECT_EQ(told.size(), 1u);
}

}  // namespace
}  // namespace orvanta::simhost
