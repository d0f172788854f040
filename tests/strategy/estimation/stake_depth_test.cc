// The depth of a live run's losing runs against runs short enough to follow
// by hand, against the chain's own largest stake, and against the money
// path sampled on a seeded wheel; and its refusal.

#include "strategy/estimation/stake_depth.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "parallel/thread_pool.h"
#include "strategy/estimation/live_odds.h"
#include "strategy/estimation/wilson.h"
#include "strategy/rules/money.h"
#include "wheel/wheel.h"

namespace orvanta {
namespace {

using ::testing::HasSubstr;
using ::testing::ThrowsMessage;

constexpr double p = kWinChance;
constexpr double q = kLossChance;
constexpr double kNoLimit = std::numeric_limits<double>::infinity();

// Balance 100, base unit 0.1, prog 3: stakes 1, 3, 6, 12, ...
TEST(StakeDepth, HandWorkedRuns) {
  // Level 2 is played from 99 after a lost first round; a second loss
  // there leaves 96, short of the level-3 stake 6 above the floor 96. A won
  // round at level 2 leaves 99.60, and a loss from there is one in a row.
  const StakeDepth two = stake_depth(live_rule(0.1, 3, "Agressive", 100, 0.2, 4, kNoLimit), 1000);
  ASSERT_EQ(two.levels.size(), 2u);
  EXPECT_EQ(two.levels[0].level, 1);
  EXPECT_EQ(two.levels[0].chance, 1);
  EXPECT_EQ(two.levels[0].largest_stake, 1);
  EXPECT_EQ(two.levels[0].balance_needed, 97);
  EXPECT_NEAR(two.levels[1].chance, q, 1e-15);
  EXPECT_EQ(two.levels[1].largest_stake, 3);
  EXPECT_EQ(two.levels[1].balance_needed, 99);
  ASSERT_EQ(two.losing_runs.size(), 2u);
  EXPECT_NEAR(two.losing_runs[0], q, 1e-15);
  EXPECT_NEAR(two.losing_runs[1], q * q, 1e-15);
  EXPECT_NEAR(two.expected_longest_losing_run, q + q * q, 1e-15);

  // One round decides: only level 1.
  const StakeDepth one = stake_depth(live_rule(0.1, 3, "Agressive", 100, 0.2, 3.99, kNoLimit), 100);
  ASSERT_EQ(one.levels.size(), 1u);
  EXPECT_NEAR(one.expected_longest_losing_run, q, 1e-15);

  // No round: nothing to tell.
  const StakeDepth none = stake_depth(live_rule(0.1, 3, "Agressive", 100, 10, 0.5, kNoLimit), 100);
  EXPECT_TRUE(none.levels.empty());
  EXPECT_TRUE(none.losing_runs.empty());
  EXPECT_EQ(none.expected_longest_losing_run, 0);
}

// In the "Agressive" mode a level has one stake, the largest the deepest's,
// which is the chain's largest stake; chances fall level by level (a long
// run loses at the first levels almost surely).
TEST(StakeDepth, AgressiveLevelsMatchTheChain) {
  for (const long long prog : {2, 3, 5}) {
    SCOPED_TRACE(prog);
    const LiveMoneyRule rule = live_rule(0.1, prog, "Agressive", 1000, 100, 500, kNoLimit);
    const LiveOdds odds = live_odds(rule);
    const StakeDepth depth = stake_depth(rule, 100'000'000);
    ASSERT_FALSE(depth.levels.empty());
    EXPECT_EQ(depth.levels.back().level, odds.largest_level);
    EXPECT_EQ(depth.levels.back().largest_stake, odds.largest_stake);
    EXPECT_EQ(depth.levels.back().balance_needed, 500 + odds.largest_stake);
    for (std::size_t i = 1; i < depth.levels.size(); ++i) {
      EXPECT_LE(depth.levels[i].chance, depth.levels[i - 1].chance);
      EXPECT_EQ(depth.levels[i].largest_stake, i == 1
                                                   ? round2(10.0 * static_cast<double>(prog) * 0.1)
                                                   : 2 * depth.levels[i - 1].largest_stake);
    }
    EXPECT_LT(depth.levels.back().chance, depth.levels.front().chance);
    EXPECT_LE(depth.losing_runs.size(), depth.levels.size());
  }
}

// One run of the money path: the deepest Level it played a round at, and
// its longest run of lost rounds.
std::pair<long long, long long> sampled_depth(wheel::SeededWheel& wheel,
                                              const LiveMoneyRule& rule) {
  LiveMoney money = live_money_start(rule);
  long long deepest = 0;
  long long longest = 0;
  long long in_a_row = 0;
  while (live_round_allowed(rule, money.balance, money.bet_amount, money.bet_amount)) {
    deepest = std::max(deepest, money.Level);
    const double staked = money.bet_amount;
    money.balance = live_debit(money.balance, staked);
    if (is_winning_pocket(wheel.pocket())) {
      money = live_won_round(rule, money, staked).money;
      in_a_row = 0;
    } else {
      money = live_lost_round(rule, money);
      longest = std::max(longest, ++in_a_row);
    }
  }
  return {deepest, longest};
}

// Sampled runs: the share reaching each level and losing k in a row within
// the 99.9 % Wilson interval of its exact chance, and the mean longest
// losing run within four standard errors, in both modes with a table limit
// that some runs reach.
TEST(StakeDepth, AgreesWithSampledRuns) {
  constexpr std::int64_t kRuns = 100'000;
  for (const char* mode : {"Agressive", "Conservative"}) {
    for (const long long prog : {2, 3, 5}) {
      SCOPED_TRACE(std::string(mode) + " prog " + std::to_string(prog));
      const LiveMoneyRule rule = live_rule(0.1, prog, mode, 100, 10, 50, 1.6);
      const StakeDepth depth = stake_depth(rule, 10'000'000);
      std::vector<std::int64_t> reached(depth.levels.size() + 2, 0);
      std::vector<std::int64_t> in_a_row(depth.losing_runs.size() + 2, 0);
      double sum = 0;
      double squares = 0;
      wheel::SeededWheel wheel(static_cast<std::uint64_t>(prog) * 11 + (mode[0] == 'C'));
      for (std::int64_t i = 0; i < kRuns; ++i) {
        const auto [deepest, longest] = sampled_depth(wheel, rule);
        ASSERT_LE(static_cast<std::size_t>(deepest), depth.levels.size());
        ASSERT_LE(static_cast<std::size_t>(longest), depth.losing_runs.size());
        for (long long L = 1; L <= deepest; ++L) ++reached[static_cast<std::size_t>(L)];
        for (long long k = 1; k <= longest; ++k) ++in_a_row[static_cast<std::size_t>(k)];
        sum += static_cast<double>(longest);
        squares += static_cast<double>(longest * longest);
      }
      for (const LevelReach& level : depth.levels) {
        SCOPED_TRACE("level " + std::to_string(level.level));
        const WilsonInterval interval =
            wilson_interval(reached[static_cast<std::size_t>(level.level)], kRuns, kZ999);
        EXPECT_LE(interval.low, level.chance);
        EXPECT_GE(interval.high, level.chance);
      }
      for (std::size_t k = 1; k <= depth.losing_runs.size(); ++k) {
        SCOPED_TRACE("lost in a row " + std::to_string(k));
        const WilsonInterval interval = wilson_interval(in_a_row[k], kRuns, kZ999);
        EXPECT_LE(interval.low, depth.losing_runs[k - 1]);
        EXPECT_GE(interval.high, depth.losing_runs[k - 1]);
      }
      const auto n = static_cast<double>(kRuns);
      const double mean = sum / n;
      const double spread = std::sqrt((squares / n - mean * mean) / n);
      EXPECT_NEAR(mean, depth.expected_longest_losing_run, 4 * spread);
      EXPECT_GT(depth.levels.size(), 2u);
      // The largest stake of all levels is the chain's largest stake.
      double largest = 0;
      for (const LevelReach& level : depth.levels) largest = std::max(largest, level.largest_stake);
      EXPECT_EQ(largest, live_odds(rule).largest_stake);
    }
  }
}

// The series solved on a pool give the same answer, to the last bit, as one
// after the other.
TEST(StakeDepth, TheSameOnAnyThreads) {
  const LiveMoneyRule rule = live_rule(0.1, 3, "Conservative", 200, 20, 100, 1.6);
  const StakeDepth alone = stake_depth(rule, 10'000'000);
  for (const unsigned threads : {2u, 5u}) {
    SCOPED_TRACE(threads);
    parallel::ThreadPool pool(threads);
    StakeDepthOptions options;
    options.max_states = 10'000'000;
    options.for_each = [&pool](std::size_t count, const std::function<void(std::size_t)>& task) {
      pool.for_each(count, task);
    };
    const StakeDepth shared = stake_depth(rule, options);
    ASSERT_EQ(shared.levels.size(), alone.levels.size());
    for (std::size_t i = 0; i < alone.levels.size(); ++i) {
      EXPECT_EQ(shared.levels[i].chance, alone.levels[i].chance);
      EXPECT_EQ(shared.levels[i].largest_stake, alone.levels[i].largest_stake);
    }
    EXPECT_EQ(shared.losing_runs, alone.losing_runs);
    EXPECT_EQ(shared.expected_longest_losing_run, alone.expected_longest_losing_run);
    EXPECT_EQ(shared.states, alone.states);
    EXPECT_GT(shared.series, 10u);
  }
}

TEST(StakeDepth, Refusal) {
  EXPECT_THAT([] { stake_depth(live_rule(0.1, 3, "Conservative", 100, 10, 50, 1.0), 100); },
              ThrowsMessage<std::length_error>(HasSubstr("more than 100 states")));
}

}  // namespace
}  // namespace orvanta
