// The chance of a live run from any state: against the whole run's exact
// odds at its start, against chances worked out by hand on runs of a few
// rounds, against fresh runs started where a series starts, and against
// the money path sampled from states a seeded run passes through.

#include "strategy/estimation/live_chance.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "strategy/estimation/live_odds.h"
#include "strategy/estimation/wilson.h"
#include "wheel/wheel.h"

namespace orvanta {
namespace {

constexpr double p = kWinChance;
constexpr double q = kLossChance;
constexpr double kNoLimit = std::numeric_limits<double>::infinity();

struct RuleCase {
  long long prog;
  const char* mode;
  double goal, max_loss, max_street;
};

constexpr RuleCase kRules[] = {
    {3, "Agressive", 10, 50, kNoLimit},   {3, "Conservative", 10, 50, 1.0},
    {1, "Conservative", 5, 20, kNoLimit}, {2, "Agressive", 10, 50, 1.0},
    {5, "Conservative", 8, 60, 2.0},      {4, "Agressive", 0.2, 4, kNoLimit},
    {3, "Conservative", 0, 50, kNoLimit},  // already won at the start
    {3, "Agressive", 10, 0.5, kNoLimit},   // no round: tied
};

std::string name_of(const RuleCase& c) {
  return std::string(c.mode) + " prog " + std::to_string(c.prog) + " goal " +
         std::to_string(c.goal) + " loss " + std::to_string(c.max_loss) + " street " +
         std::to_string(c.max_street);
}

LiveMoneyRule rule_of(const RuleCase& c) {
  return live_rule(0.1, c.prog, c.mode, 100, c.goal, c.max_loss, c.max_street);
}

TEST(LiveChance, AtTheStartIsTheRunsChance) {
  for (const RuleCase& c : kRules) {
    SCOPED_TRACE(name_of(c));
    const LiveMoneyRule rule = rule_of(c);
    LiveChance chance(rule);
    EXPECT_EQ(chance.at_start(), live_odds(rule).won);
    EXPECT_NEAR(chance.chance(live_money_start(rule)), chance.at_start(), 1e-14);
  }
}

TEST(LiveChance, ItsOddsAreThoseOfTheChainToTheLastBit) {
  for (const RuleCase& c : kRules) {
    SCOPED_TRACE(name_of(c));
    const LiveMoneyRule rule = rule_of(c);
    const LiveChance chance(rule);
    const LiveOdds want = live_odds(rule);
    const LiveOdds& got = chance.odds();
    EXPECT_EQ(got.won, want.won);
    EXPECT_EQ(got.lost, want.lost);
    EXPECT_EQ(got.tied, want.tied);
    EXPECT_EQ(got.table_limit, want.table_limit);
    EXPECT_EQ(got.expected_final_balance, want.expected_final_balance);
    EXPECT_EQ(got.expected_rounds, want.expected_rounds);
    EXPECT_EQ(got.largest_stake, want.largest_stake);
    EXPECT_EQ(got.states, want.states);
    // No final balances are kept: the chance from a state needs none.
    EXPECT_TRUE(got.final_balances.empty());
  }
}

// Base unit 0.1, balance 100, goal 0.2, loss limit 4 (floor 96): worked by
// hand round by round.
TEST(LiveChance, HandComputedStates) {
  const LiveMoneyRule agressive = live_rule(0.1, 3, "Agressive", 100, 0.2, 4, kNoLimit);
  const LiveMoneyRule conservative = live_rule(0.1, 3, "Conservative", 100, 0.2, 4, kNoLimit);
  // "Conservative": from 99.6 at stake 2 a won round returns to 100, the
  // start of a series alike to the run's own; a lost one leaves 97.6, short
  // of the level-3 stake 4 above the floor.
  const double again = p / (1 - q * p * p);
  struct Case {
    const char* name;
    const LiveMoneyRule* rule;
    LiveMoney money;
    double chance;
  };
  const Case kCases[] = {
      {"start", &agressive, {100, 100, 1, 1}, p + q * p * p},
      // Level 2 stake 3: a win leaves 99.6 below the mark, a loss 96.
      {"after a loss", &agressive, {99, 100, 2, 3}, p * p},
      // A win reaches 100.2, the goal; a loss leaves 96.6, short of 6.
      {"one win short", &agressive, {99.6, 100, 2, 3}, p},
      {"goal reached", &agressive, {100.2, 100.2, 1, 1}, 1},
      {"below the floor", &agressive, {96, 100, 3, 6}, 0},
      {"start with returns", &conservative, {100, 100, 1, 1}, again},
      // The deficit 0.4 lowers the stake to 2 after the win to 99.6.
      {"recovery after a loss", &conservative, {99, 100, 2, 3}, p * p * again},
      {"recovery stake", &conservative, {99.6, 100, 2, 2}, p * again},
      {"lost by the floor", &conservative, {97.6, 100, 3, 4}, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    LiveChance chance(*c.rule);
    EXPECT_NEAR(chance.chance(c.money), c.chance, 1e-15);
  }
}

TEST(LiveChance, RefusesStatesNoRunReaches) {
  LiveChance chance(live_rule(0.1, 3, "Agressive", 100, 0.2, 4, kNoLimit));
  const LiveMoney kCases[] = {
      {99.5, 100, 2, 3},     // a balance no round leaves
      {99, 100, 2, 2},       // a stake Level 2 never has
      {99, 100, 0, 3},       // no Level 0
      {100.1, 100.1, 1, 1},  // a mark no series starts at
  };
  for (const LiveMoney& money : kCases) {
    SCOPED_TRACE(std::to_string(money.balance) + " " + std::to_string(money.Level) + " " +
                 std::to_string(money.bet_amount));
    EXPECT_THROW(chance.chance(money), std::invalid_argument);
  }
  EXPECT_THROW(LiveChance(live_rule(0.1, 3, "Agressive", 100, 10, 50, kNoLimit), {10, {}}),
               std::length_error);
}

// One round of the money path from `money` on `wheel`.
LiveMoney play_round(wheel::SeededWheel& wheel, const LiveMoneyRule& rule, LiveMoney money) {
  const double staked = money.bet_amount;
  money.balance = live_debit(money.balance, staked);
  if (is_winning_pocket(wheel.spin_wheel())) return live_won_round(rule, money, staked).money;
  return live_lost_round(rule, money);
}

bool round_allowed(const LiveMoneyRule& rule, const LiveMoney& money) {
  return live_round_allowed(rule, money.balance, money.bet_amount, money.bet_amount);
}

// The states one seeded run passes through, its start left out.
std::vector<LiveMoney> states_of_a_run(const LiveMoneyRule& rule, std::uint64_t seed) {
  wheel::SeededWheel wheel(seed);
  std::vector<LiveMoney> states;
  LiveMoney money = live_money_start(rule);
  while (round_allowed(rule, money)) {
    money = play_round(wheel, rule, money);
    states.push_back(money);
  }
  return states;
}

// Where a series starts, the run on is a fresh run from that balance with
// the same goal and floor.
TEST(LiveChance, SeriesStartsAreFreshRuns) {
  for (const RuleCase& c : {kRules[0], kRules[1], kRules[4]}) {
    SCOPED_TRACE(name_of(c));
    const LiveMoneyRule rule = rule_of(c);
    LiveChance chance(rule);
    int starts = 0;
    for (std::uint64_t seed = 1; seed <= 5; ++seed) {
      for (const LiveMoney& money : states_of_a_run(rule, seed)) {
        if (money.Level != 1 || money.balance != money.initial_balance_1 ||
            !round_allowed(rule, money) || money.balance == 100) {
          continue;
        }
        SCOPED_TRACE(money.balance);
        const LiveMoneyRule fresh =
            live_rule(0.1, c.prog, c.mode, money.balance, 100 + c.goal - money.balance,
                      c.max_loss + money.balance - 100, c.max_street);
        // Only where the doubles give the fresh run the very same goal and
        // floor.
        if (fresh.initial_balance + fresh.goal != 100 + c.goal ||
            fresh.initial_balance - fresh.max_loss != 100 - c.max_loss) {
          continue;
        }
        EXPECT_NEAR(chance.chance(money), live_odds(fresh).won, 1e-12);
        ++starts;
      }
    }
    EXPECT_GT(starts, 2);
  }
}

// From states a seeded run passes through, the share of sampled runs on
// that end "Won" is within the 99.9 % interval of the chance.
TEST(LiveChance, AgreesWithTheSampledMoneyPath) {
  constexpr std::int64_t kRuns = 20'000;
  for (const RuleCase& c : {kRules[1], kRules[3]}) {
    SCOPED_TRACE(name_of(c));
    const LiveMoneyRule rule = rule_of(c);
    LiveChance chance(rule);
    const std::vector<LiveMoney> states = states_of_a_run(rule, 11);
    ASSERT_GE(states.size(), 4u);
    wheel::SeededWheel wheel(29);
    for (std::size_t i = 0; i < states.size(); i += states.size() / 4) {
      SCOPED_TRACE("round " + std::to_string(i + 1));
      std::int64_t won = 0;
      for (std::int64_t run = 0; run < kRuns; ++run) {
        LiveMoney money = states[i];
        while (round_allowed(rule, money)) money = play_round(wheel, rule, money);
        won += run_outcome(money.balance, rule.initial_balance, rule.goal, rule.max_loss,
                           money.bet_amount) == kWon;
      }
      const WilsonInterval interval = wilson_interval(won, kRuns, kZ999);
      const double exact = chance.chance(states[i]);
      EXPECT_LE(interval.low, exact);
      EXPECT_GE(interval.high, exact);
    }
  }
}

}  // namespace
}  // namespace orvanta
