// The exact odds of the live money rule against formulas of 30/37 for runs
// small enough to follow by hand, against the described rule's exact odds
// where the two rules are one (prog 3, "Agressive", no table limit), against
// the live money path sampled on a seeded wheel, and its refusals.

#include "strategy/estimation/live_odds.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>

#include "strategy/estimation/exact_odds.h"
#include "strategy/estimation/wilson.h"
#include "tests/fakes/interesting_amounts.h"
#include "wheel/wheel.h"

namespace orvanta {
namespace {

using ::testing::HasSubstr;
using ::testing::ThrowsMessage;

constexpr double p = kWinChance;
constexpr double q = kLossChance;
constexpr double kNoLimit = std::numeric_limits<double>::infinity();

// Base unit 0.1 throughout: a first stake of 1.0 that wins 0.2 net.
TEST(LiveOdds, HandComputedRuns) {
  struct Case {
    const char* name;
    long long prog;
    const char* mode;
    double goal, max_loss, max_street;
    double won, lost, tied, table_limit, final_balance, rounds, largest_stake;
  };
  const Case kCases[] = {
      // One won round reaches 100.2; a lost one leaves 99, short of the
      // 96.01 + 3 that the level-2 stake of 3 needs.
      {"one round decides", 3, "Agressive", 0.2, 3.99, kNoLimit, p, q, 0, 0, p * 100.2 + q * 99, 1,
       1},
      // With a loss limit of 4, level 2 is played from 99: a win leaves
      // 99.6, below the mark, at the same stake, and a second win reaches
      // 100.2; a loss at level 2 leaves 96 or 96.6, short of the level-3
      // stake 6 above the floor 96.
      {"a series of two levels", 3, "Agressive", 0.2, 4, kNoLimit, p + q * p * p, q * q + q * p * q,
       0, 0, p * 100.2 + q * p * p * 100.2 + q * q * 96 + q * p * q * 96.6, p + q * (2 + p), 3},
      // The table takes 0.2 per street: level 2 (0.3) passes it, so a lost
      // first round ends at 99 by the table's limit.
      {"the table's limit", 3, "Agressive", 0.2, 50, 0.2, p, 0, 0, q, p * 100.2 + q * 99, 1, 1},
      // A loss limit below the first stake: no round is played, the run is
      // tied.
      {"no round", 2, "Agressive", 10, 0.5, kNoLimit, 0, 0, 1, 0, 100, 0, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const LiveOdds odds =
        live_odds(live_rule(0.1, c.prog, c.mode, 100, c.goal, c.max_loss, c.max_street));
    EXPECT_NEAR(odds.won, c.won, 1e-15);
    EXPECT_NEAR(odds.lost, c.lost, 1e-15);
    EXPECT_NEAR(odds.tied, c.tied, 1e-15);
    EXPECT_NEAR(odds.table_limit, c.table_limit, 1e-15);
    EXPECT_NEAR(odds.won + odds.lost + odds.tied + odds.table_limit, 1, 1e-15);
    EXPECT_NEAR(odds.expected_final_balance, c.final_balance, 1e-12);
    EXPECT_NEAR(odds.expected_loss, 100 - c.final_balance, 1e-12);
    EXPECT_NEAR(odds.expected_rounds, c.rounds, 1e-14);
    EXPECT_EQ(odds.largest_stake, c.largest_stake);
  }
}

// A deficit won back exactly to the mark starts the same series again, so
// the run may return to its start any number of times, which is summed in
// closed form. "Conservative", goal 0.2, loss limit 4: from 100 a won
// round wins; a lost one leaves 99 and level 2 (stake 3) is played; its
// loss leaves 96, short of the stake 6; its win leaves 99.6, and the
// deficit 0.4 is won back by a recovery stake of 2 (0.2 per street).
TEST(LiveOdds, ReturnsToTheMarkAreSummed) {
  const LiveOdds odds = live_odds(live_rule(0.1, 3, "Conservative", 100, 0.2, 4, kNoLimit));
  // From 99.6 at stake 2: w reaches 100.0 (back to the start), l leaves
  // 97.6, which cannot play the stake 4 of level 3 (needs 100).
  const double back = q * p * p;          // l w w
  const double stop = q * q + q * p * q;  // l l, l w l
  EXPECT_NEAR(odds.won, p / (1 - back), 1e-15);
  EXPECT_NEAR(odds.lost, stop / (1 - back), 1e-15);
  EXPECT_NEAR(odds.won + odds.lost, 1, 1e-15);
  // Rounds: a pass through the series takes 1 (w), 2 (l l), 3 (l w l, l w w).
  const double pass = p * 1 + q * q * 2 + q * p * 3;
  EXPECT_NEAR(odds.expected_rounds, pass / (1 - back), 1e-13);
  EXPECT_NEAR(odds.expected_final_balance, (p * 100.2 + q * q * 96 + q * p * q * 97.6) / (1 - back),
              1e-12);
}

// prog 3, "Agressive" and no table limit: the live rule is the described
// simulated rule, whose exact odds are known.
TEST(LiveOdds, CoincidesWithTheSimulatedRule) {
  using Case = fakes::RunAmounts;
  const Case kCases[] = {{1, 100, 10, 50},       fakes::kTenthsRun,
                         fakes::kHalvesRun,      {0.05, 20, 5, 10},
                         fakes::kGoalAlreadyMet, fakes::kLossLimitBelowTheFirstStake};
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::to_string(c.base_unit) + " " + std::to_string(c.goal) + " " +
                 std::to_string(c.max_loss));
    const ExactOdds described = exact_odds(c.base_unit, c.initial_balance, c.goal, c.max_loss);
    const LiveOdds live = live_odds(
        live_rule(c.base_unit, 3, "Agressive", c.initial_balance, c.goal, c.max_loss, kNoLimit));
    EXPECT_NEAR(live.won, described.goal_probability, 1e-12);
    EXPECT_NEAR(live.expected_final_balance, described.expected_final_balance, 1e-9);
    EXPECT_NEAR(live.expected_rounds, described.expected_spins, 1e-9);
    EXPECT_EQ(live.largest_stake, described.largest_stake);
    EXPECT_EQ(live.table_limit, 0);
  }
}

// The chain and the money path played on a seeded wheel: the share of won
// runs within the 99.9 % interval of the exact chance, in both modes and
// with a table limit that some runs reach.
TEST(LiveOdds, AgreesWithTheSampledMoneyPath) {
  constexpr std::int64_t kRuns = 100'000;
  for (const char* mode : {"Agressive", "Conservative"}) {
    for (const long long prog : {2, 3, 5}) {
      SCOPED_TRACE(std::string(mode) + " prog " + std::to_string(prog));
      const LiveMoneyRule rule = live_rule(0.1, prog, mode, 100, 10, 50, 1.0);
      const LiveOdds odds = live_odds(rule);
      wheel::SeededWheel wheel(static_cast<std::uint64_t>(prog) * 7 + (mode[0] == 'C'));
      const std::int64_t won = count_won_live_runs(wheel, rule, kRuns);
      const WilsonInterval interval = wilson_interval(won, kRuns, kZ999);
      EXPECT_LE(interval.low, odds.won);
      EXPECT_GE(interval.high, odds.won);
      EXPECT_GT(odds.table_limit, 0);
    }
  }
}

TEST(LiveOdds, Refusals) {
  struct Case {
    const char* name;
    double base_unit;
    long long prog;
    const char* mode;
    double max_loss;
    const char* message;
  };
  const Case kCases[] = {
      {"not whole cents", 0.125, 3, "Agressive", 50, "whole cents"},
      {"rounds to nothing", 0.001, 3, "Agressive", 50, "rounds to 0.00"},
      {"prog below 1", 0.1, 0, "Agressive", 50, "prog must be at least 1, got 0"},
      {"unknown mode", 0.1, 3, "Careful", 50, "\"Careful\""},
      {"NaN loss limit", 0.1, 3, "Agressive", std::nan(""), "max_loss must be a number"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_THAT([&] { live_rule(c.base_unit, c.prog, c.mode, 100, 10, c.max_loss, kNoLimit); },
                ThrowsMessage<std::invalid_argument>(HasSubstr(c.message)));
  }
  EXPECT_THROW(live_odds(live_rule(0.1, 3, "Agressive", 100, 10, 50, kNoLimit), 10),
               std::length_error);
}

// The final balances carry the whole chance of a run and its mean, and each
// balance that wins is at or above the goal.
TEST(LiveOdds, FinalBalancesAreTheWholeDistribution) {
  for (const char* mode : {"Agressive", "Conservative"}) {
    SCOPED_TRACE(mode);
    const LiveOdds odds = live_odds(live_rule(0.1, 3, mode, 100, 10, 50, 1.0));
    ASSERT_FALSE(odds.final_balances.empty());
    double chance = 0, mean = 0, won = 0;
    for (std::size_t i = 0; i < odds.final_balances.size(); ++i) {
      const BalanceChance& end = odds.final_balances[i];
      if (i > 0) {
        EXPECT_LT(odds.final_balances[i - 1].balance, end.balance);
      }
      chance += end.chance;
      mean += end.chance * end.balance;
      if (end.balance >= 110) won += end.chance;
    }
    EXPECT_NEAR(chance, 1, 1e-12);
    EXPECT_NEAR(mean, odds.expected_final_balance, 1e-9);
    EXPECT_NEAR(won, odds.won, 1e-12);
  }
}

}  // namespace
}  // namespace orvanta
