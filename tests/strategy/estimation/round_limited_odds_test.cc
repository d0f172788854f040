// The odds within a number of rounds against runs short enough to follow by
// hand, against the exact odds without a limit once the rounds are many,
// against runs sampled on a seeded wheel and cut at the same round, and its
// refusals.

#include "strategy/estimation/round_limited_odds.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>

#include "strategy/estimation/exact_odds.h"
#include "strategy/estimation/live_odds.h"
#include "strategy/estimation/wilson.h"
#include "strategy/rules/money.h"
#include "tests/fakes/interesting_amounts.h"
#include "wheel/wheel.h"

namespace orvanta {
namespace {

using ::testing::HasSubstr;
using ::testing::ThrowsMessage;

constexpr double p = kWinChance;
constexpr double q = kLossChance;
constexpr double kNoLimit = std::numeric_limits<double>::infinity();

// Balance 100, base unit 0.1: a first stake of 1.00 that wins 0.20 net.
TEST(RoundLimitedOdds, HandWorkedRuns) {
  struct Case {
    const char* name;
    double goal, max_loss;
    long long rounds;
    double won, lost, playing, won_balance, lost_balance, playing_balance, expected_rounds;
  };
  const Case kCases[] = {
      // One round decides: 100.20 or 99.00, short of the level-2 stake.
      {"one round decides", 0.2, 3.99, 1, p, q, 0, 100.2, 99, 0, 1},
      {"one round decides, many allowed", 0.2, 3.99, 50, p, q, 0, 100.2, 99, 0, 1},
      // After one round of a long run: 100.20 at a new mark, or 99.00 at
      // level 2.
      {"one round of a long run", 10, 50, 1, 0, 0, 1, 0, 0, p * 100.2 + q * 99, 1},
      // Level 2 from 99: a win leaves 99.60 below the mark, so the second
      // round ends only the runs that lose twice (96.00, short of the
      // level-3 stake 6 above 96).
      {"two rounds", 0.2, 4, 2, p, q * q, q * p, 100.2, 96, 99.6, 1 + q},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    for (const bool live : {false, true}) {
      SCOPED_TRACE(live ? "live rule" : "described rule");
      const RoundLimitedOdds odds =
          live ? live_round_limited_odds(
                     live_rule(0.1, 3, "Agressive", 100, c.goal, c.max_loss, kNoLimit), c.rounds,
                     1000)
               : round_limited_odds(RunLimits(0.1, 100, c.goal, c.max_loss), c.rounds, 1000);
      EXPECT_NEAR(odds.won.chance, c.won, 1e-15);
      EXPECT_NEAR(odds.lost.chance, c.lost, 1e-15);
      EXPECT_NEAR(odds.playing.chance, c.playing, 1e-15);
      EXPECT_NEAR(odds.won.expected_balance, c.won_balance, 1e-12);
      EXPECT_NEAR(odds.lost.expected_balance, c.lost_balance, 1e-12);
      EXPECT_NEAR(odds.playing.expected_balance, c.playing_balance, 1e-12);
      EXPECT_NEAR(odds.expected_rounds, c.expected_rounds, 1e-15);
      EXPECT_EQ(odds.tied.chance, 0);
      EXPECT_EQ(odds.table_limit.chance, 0);
    }
  }
}

// With rounds to spare every chance is the chain's, whose runs end: the
// described rule's exact odds and the live rule's in both modes, with a
// table limit that some runs reach.
TEST(RoundLimitedOdds, ManyRoundsReachTheOddsWithoutALimit) {
  using Amounts = fakes::RunAmounts;
  const Amounts kDescribed[] = {fakes::kTenthsRun,      fakes::kUnitsRun,
                                fakes::kHalvesRun,      fakes::kOddCentsRun,
                                fakes::kGoalAlreadyMet, fakes::kLossLimitBelowTheFirstStake};
  for (const Amounts& c : kDescribed) {
    SCOPED_TRACE(std::to_string(c.base_unit) + " " + std::to_string(c.initial_balance) + " " +
                 std::to_string(c.goal) + " " + std::to_string(c.max_loss));
    const RunLimits limits(c.base_unit, c.initial_balance, c.goal, c.max_loss);
    const ExactOdds exact = exact_odds(limits);
    const RoundLimitedOdds odds = round_limited_odds(limits, 100'000, 100'000'000);
    EXPECT_NEAR(odds.won.chance, exact.goal_probability, 1e-12);
    EXPECT_NEAR(odds.lost.chance, exact.floor_probability, 1e-12);
    EXPECT_LT(odds.playing.chance, 1e-15);
    EXPECT_NEAR(
        odds.won.chance * odds.won.expected_balance + odds.lost.chance * odds.lost.expected_balance,
        exact.expected_final_balance, 1e-9);
    EXPECT_NEAR(odds.expected_rounds, exact.expected_spins, 1e-8);
  }
  for (const char* mode : {"Agressive", "Conservative"}) {
    for (const long long prog : {2, 3, 5}) {
      SCOPED_TRACE(std::string(mode) + " prog " + std::to_string(prog));
      const LiveMoneyRule rule = live_rule(0.1, prog, mode, 100, 10, 50, 1.0);
      const LiveOdds exact = live_odds(rule);
      const RoundLimitedOdds odds = live_round_limited_odds(rule, 100'000, 100'000'000);
      EXPECT_NEAR(odds.won.chance, exact.won, 1e-12);
      EXPECT_NEAR(odds.lost.chance, exact.lost, 1e-12);
      EXPECT_NEAR(odds.tied.chance, exact.tied, 1e-12);
      EXPECT_NEAR(odds.table_limit.chance, exact.table_limit, 1e-12);
      EXPECT_GT(odds.table_limit.chance, 0);
      EXPECT_LT(odds.playing.chance, 1e-15);
      double balance = 0;
      for (const RoundsEnd* end : {&odds.won, &odds.lost, &odds.tied, &odds.table_limit}) {
        balance += end->chance * end->expected_balance;
      }
      EXPECT_NEAR(balance, exact.expected_final_balance, 1e-9);
      EXPECT_NEAR(odds.expected_rounds, exact.expected_rounds, 1e-8);
    }
  }
}

// More rounds never take a chance of an end away, and the chances always
// add up to 1.
TEST(RoundLimitedOdds, GrowsWithTheRounds) {
  const LiveMoneyRule rule = live_rule(0.1, 3, "Conservative", 100, 10, 50, 1.0);
  double won = 0;
  double lost = 0;
  for (const long long rounds : {1, 2, 5, 10, 20, 50, 100, 200, 500}) {
    SCOPED_TRACE(rounds);
    const RoundLimitedOdds odds = live_round_limited_odds(rule, rounds, 100'000'000);
    EXPECT_GE(odds.won.chance, won);
    EXPECT_GE(odds.lost.chance, lost);
    EXPECT_NEAR(odds.won.chance + odds.lost.chance + odds.tied.chance + odds.table_limit.chance +
                    odds.playing.chance,
                1, 1e-12);
    EXPECT_LE(odds.expected_rounds, static_cast<double>(rounds));
    EXPECT_EQ(odds.rounds_worked, rounds);
    won = odds.won.chance;
    lost = odds.lost.chance;
  }
}

// One run of the live money path cut at `rounds`: its end (0 won, 1 lost,
// 2 tied, 3 table limit, 4 still playing) and its balance.
std::pair<int, double> cut_live_run(wheel::SeededWheel& wheel, const LiveMoneyRule& rule,
                                    long long rounds) {
  LiveMoney money = live_money_start(rule);
  for (long long round = 0;; ++round) {
    if (!live_round_allowed(rule, money.balance, money.bet_amount, money.bet_amount)) break;
    if (round == rounds) return {4, money.balance};
    const double staked = money.bet_amount;
    money.balance = live_debit(money.balance, staked);
    money = is_winning_pocket(wheel.pocket()) ? live_won_round(rule, money, staked).money
                                              : live_lost_round(rule, money);
  }
  const std::string_view outcome =
      run_outcome(money.balance, rule.initial_balance, rule.goal, rule.max_loss, money.bet_amount);
  return {outcome == kWon ? 0 : outcome == kLost ? 1 : outcome == kTied ? 2 : 3, money.balance};
}

// The described rule as its rounding run plays it, cut at `rounds`: 0 goal
// reached, 1 stopped by the floor, 4 still playing.
std::pair<int, double> cut_described_run(wheel::SeededWheel& wheel, const RunLimits& limits,
                                         long long rounds) {
  StakeLadder ladder(limits);
  const double target = limits.initial_balance + limits.goal;
  double balance = limits.initial_balance;
  double mark = balance;
  std::size_t level = 1;
  for (long long round = 0;; ++round) {
    const StakeLadder::Step& step = ladder.at(level);
    if (!(balance >= step.threshold && balance < target)) break;
    if (round == rounds) return {4, balance};
    balance = round2(balance - step.stake);
    if (is_winning_pocket(wheel.pocket())) {
      balance += step.credit;
      if (balance > mark) {
        mark = balance;
        level = 1;
      }
    } else {
      ++level;
    }
  }
  return {balance >= target ? 0 : 1, balance};
}

// Sampled runs cut at the same round: the share of each end within the
// 99.9 % Wilson interval of its exact chance, and the mean balance of each
// within four standard errors of its exact one.
TEST(RoundLimitedOdds, AgreesWithSampledRuns) {
  constexpr std::int64_t kRuns = 100'000;
  struct Case {
    const char* name;
    long long prog;  // 0: the described rule
    const char* mode;
    long long rounds;
  };
  const Case kCases[] = {
      {"described, 30 rounds", 0, "", 30},
      {"described, 150 rounds", 0, "", 150},
      {"Agressive, 40 rounds", 3, "Agressive", 40},
      {"Conservative, 60 rounds", 3, "Conservative", 60},
      {"Conservative prog 2, 10 rounds", 2, "Conservative", 10},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const RunLimits limits(0.1, 100, 10, 50);
    const LiveMoneyRule rule =
        c.prog > 0 ? live_rule(0.1, c.prog, c.mode, 100, 10, 50, 1.0) : LiveMoneyRule{};
    const RoundLimitedOdds odds = c.prog > 0 ? live_round_limited_odds(rule, c.rounds, 10'000'000)
                                             : round_limited_odds(limits, c.rounds, 10'000'000);
    const RoundsEnd* exact[] = {&odds.won, &odds.lost, &odds.tied, &odds.table_limit,
                                &odds.playing};
    std::int64_t count[5] = {};
    double sum[5] = {};
    double squares[5] = {};
    wheel::SeededWheel wheel(static_cast<std::uint64_t>(c.rounds * 31 + c.prog));
    for (std::int64_t i = 0; i < kRuns; ++i) {
      const auto [end, balance] = c.prog > 0 ? cut_live_run(wheel, rule, c.rounds)
                                             : cut_described_run(wheel, limits, c.rounds);
      ++count[end];
      sum[end] += balance;
      squares[end] += balance * balance;
    }
    for (int end = 0; end < 5; ++end) {
      SCOPED_TRACE("end " + std::to_string(end));
      const WilsonInterval interval = wilson_interval(count[end], kRuns, kZ999);
      EXPECT_LE(interval.low, exact[end]->chance);
      EXPECT_GE(interval.high, exact[end]->chance);
      if (count[end] < 100) continue;
      const auto n = static_cast<double>(count[end]);
      const double mean = sum[end] / n;
      const double spread = std::sqrt(std::max(0.0, squares[end] / n - mean * mean) / n);
      EXPECT_NEAR(mean, exact[end]->expected_balance, 4 * spread + 1e-9);
    }
  }
}

TEST(RoundLimitedOdds, Refusals) {
  const RunLimits limits(0.1, 100, 10, 50);
  EXPECT_THAT([&] { round_limited_odds(limits, 0, 1000); },
              ThrowsMessage<std::invalid_argument>(HasSubstr("from 1 to 1000000000, got 0")));
  EXPECT_THAT([&] { round_limited_odds(limits, kMostRoundLimit + 1, 1000); },
              ThrowsMessage<std::invalid_argument>(HasSubstr("round limit")));
  // The states of round n add up: 1, 2, 3, 4, ... from the start.
  EXPECT_THAT([&] { round_limited_odds(limits, 100, 50); },
              ThrowsMessage<std::length_error>(HasSubstr("more than 50, the state limit")));
  EXPECT_THAT(
      [&] {
        live_round_limited_odds(live_rule(0.1, 3, "Conservative", 100, 10, 50, 1.0), 1000, 5000);
      },
      ThrowsMessage<std::length_error>(HasSubstr("odds within 1000 rounds refused")));
  // A small run fits however many rounds are asked for: its runs all end.
  const RoundLimitedOdds ended = round_limited_odds(RunLimits(0.1, 100, 0.2, 3.99), 1000, 2);
  EXPECT_EQ(ended.rounds_worked, 1);
  EXPECT_EQ(ended.state_rounds, 1u);
}

}  // namespace
}  // namespace orvanta
