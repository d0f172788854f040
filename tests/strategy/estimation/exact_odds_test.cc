// The exact odds against formulas of 30/37 for runs small enough to follow
// by hand, against every spin sequence of short runs played through the
// simulated run itself, and against seeded sampling; the Wilson interval
// against known values; and the refusal of state spaces over the limit.

#include "strategy/estimation/exact_odds.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "strategy/estimation/state_count_floor.h"
#include "strategy/estimation/success_percentage.h"
#include "strategy/estimation/wilson.h"
#include "strategy/rules/errors.h"
#include "wheel/wheel.h"

namespace orvanta {
namespace {

using ::testing::AllOf;
using ::testing::HasSubstr;
using ::testing::ThrowsMessage;

constexpr double p = kWinChance;
constexpr double q = kLossChance;

TEST(WilsonInterval, KnownValues) {
  const WilsonInterval half = wilson_interval(5, 10, kZ95);
  EXPECT_NEAR(half.low, 0.2366, 5e-5);
  EXPECT_NEAR(half.high, 0.7634, 5e-5);
  // No success: the upper end is z^2 / (n + z^2).
  const WilsonInterval none = wilson_interval(0, 10, kZ95);
  EXPECT_EQ(none.low, 0.0);
  EXPECT_NEAR(none.high, kZ95 * kZ95 / (10 + kZ95 * kZ95), 1e-15);
  const WilsonInterval all = wilson_interval(10, 10, kZ95);
  EXPECT_NEAR(all.low, 10 / (10 + kZ95 * kZ95), 1e-15);
  EXPECT_EQ(all.high, 1.0);
  EXPECT_LT(wilson_interval(5000, 10000, kZ999).low, wilson_interval(5000, 10000, kZ95).low);
}

TEST(WilsonInterval, RefusesImpossibleCounts) {
  EXPECT_THROW(wilson_interval(1, 0, kZ95), std::invalid_argument);
  EXPECT_THROW(wilson_interval(11, 10, kZ95), std::invalid_argument);
  EXPECT_THROW(wilson_interval(-1, 10, kZ95), std::invalid_argument);
}

// Runs short enough to write their odds down: a stake of 10 that wins 2
// net, a level-2 stake of 30 that wins 6 net, a level-3 stake of 60.
TEST(ExactOdds, HandComputedRuns) {
  struct Case {
    const char* name;
    double base_unit, initial_balance, goal, max_loss;
    double goal_probability, expected_final_balance, expected_spins, largest_stake;
  };
  const Case kCases[] = {
      // One won spin reaches 102; a lost one leaves 90, short of the 120
      // that level 2 needs.
      {"one spin decides", 1, 100, 2, 10, p, p * 102 + q * 90, 1, 10},
      // Two won spins at level 1 reach 104; any loss stops the run.
      {"two wins needed", 1, 100, 4, 10, p * p, p * (p * 104 + q * 92) + q * 90, 1 + p, 10},
      // A loss leaves 90, from which level 2 may play (60 + 30); its win
      // gives 96, below the mark, and one more win at level 2 gives 102.
      {"level 2 wins back", 1, 100, 2, 40, p + q * p * p,
       p * 102 + q * (p * (p * 102 + q * 66) + q * 60), 1 + q * (1 + p), 30},
      {"goal already met", 1, 100, 0, 50, 1, 100, 0, 0},
      {"loss limit below the first stake", 1, 100, 5, 9.99, 0, 100, 0, 0},
      // Level 1 stakes 0.00: a won spin changes nothing and a lost one
      // leads to a level the loss limit of 0 does not allow. The spins
      // until the first loss are geometric: 1 / q on average.
      {"stake rounding to zero", 0.0004, 10, 1, 0, 0, 10, 1 / q, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const ExactOdds odds = exact_odds(c.base_unit, c.initial_balance, c.goal, c.max_loss);
    EXPECT_NEAR(odds.goal_probability, c.goal_probability, 1e-15);
    EXPECT_NEAR(odds.floor_probability, 1 - c.goal_probability, 1e-15);
    EXPECT_NEAR(odds.expected_final_balance, c.expected_final_balance, 1e-12);
    EXPECT_NEAR(odds.expected_loss, c.initial_balance - c.expected_final_balance, 1e-12);
    EXPECT_NEAR(odds.expected_spins, c.expected_spins, 1e-13);
    EXPECT_EQ(odds.largest_stake, c.largest_stake);
  }
}

// Plays the pockets 4 (won) and 0 (lost) as the bits of a pattern say, and
// throws Truncated when the run wants more spins than the pattern holds.
class PatternSpins final : public SpinSource {
 public:
  struct Truncated {};

  PatternSpins(std::uint32_t pattern, int length) : pattern_(pattern), length_(length) {}

  double spin_wheel() override {
    if (drawn_ == length_) throw Truncated{};
    return ((pattern_ >> drawn_++) & 1) != 0 ? 4 : 0;
  }

  int drawn() const { return drawn_; }

 private:
  std::uint32_t pattern_;
  int length_;
  int drawn_ = 0;
};

// Every sequence of 18 spins, played through play_simulated_run and weighed
// by its chance: the exact odds may differ from this sum only by the chance
// of the sequences after which the run still goes on.
TEST(ExactOdds, MatchesEverySpinSequenceOfShortRuns) {
  struct Case {
    const char* name;
    double base_unit, initial_balance, goal, max_loss;
  };
  constexpr Case kCases[] = {
      {"worked run 1", 1, 100, 3, 50},
      {"worked run 3", 0.5, 50, 3, 20},
      {"level 3 reachable", 1, 100, 6, 100},
      {"small chip", 0.1, 20, 0.6, 4},
  };
  constexpr int kLength = 18;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const RunLimits limits(c.base_unit, c.initial_balance, c.goal, c.max_loss);
    StakeLadder ladder(limits);
    double reached = 0;
    double spins = 0;
    double unfinished = 0;
    for (std::uint32_t pattern = 0; pattern < (1u << kLength); ++pattern) {
      const int wins = std::popcount(pattern);
      const double chance = std::pow(p, wins) * std::pow(q, kLength - wins);
      PatternSpins source(pattern, kLength);
      try {
        if (play_simulated_run(source, limits, ladder)) reached += chance;
        spins += chance * source.drawn();
      } catch (const PatternSpins::Truncated&) {
        unfinished += chance;
      }
    }
    ASSERT_LT(unfinished, 0.02);
    const ExactOdds odds = exact_odds(limits);
    EXPECT_GE(odds.goal_probability, reached - 1e-12);
    EXPECT_LE(odds.goal_probability, reached + unfinished + 1e-12);
    EXPECT_GE(odds.expected_spins, spins - 1e-9);
  }
}

// Seeded samples of the simulated run: the exact chance lies within the
// 99.9 % Wilson interval of 10000 runs and, for the runs that are cheap to
// repeat, of a million runs. The mean number of spins of the million runs
// is checked too.
TEST(ExactOdds, AgreesWithSeededSampling) {
  struct Case {
    const char* name;
    double base_unit, initial_balance, goal, max_loss;
    bool million;
  };
  constexpr Case kCases[] = {
      {"base unit 0.1, small loss limit", 0.1, 100, 10, 50, false},
      {"base unit 0.1, large loss limit", 0.1, 1000, 100, 500, false},
      {"base unit 1, goal reached often", 1, 100, 3, 50, true},
      {"base unit 1, goal reached rarely", 1, 100, 60, 20, true},
      {"base unit 0.1, goal reached rarely", 0.1, 100, 40, 5, true},
      {"base unit 1, large loss limit", 1, 1000, 20, 800, false},
      {"base unit 0.1, goal reached almost always", 0.1, 100, 1, 200, true},
      {"stakes rounding to zero and to one cent", 0.0004, 10, 1, 5, false},
  };
  std::uint64_t seed = 20261222;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const RunLimits limits(c.base_unit, c.initial_balance, c.goal, c.max_loss);
    const ExactOdds odds = exact_odds(limits);
    EXPECT_NEAR(odds.goal_probability + odds.floor_probability, 1, 1e-12);
    {
      wheel::SeededWheel wheel(++seed);
      const int count = count_successful_runs(wheel, limits, kRepetitions);
      const WilsonInterval interval = wilson_interval(count, kRepetitions, kZ999);
      EXPECT_GE(odds.goal_probability, interval.low) << count;
      EXPECT_LE(odds.goal_probability, interval.high) << count;
    }
    if (c.million) {
      constexpr int kMillion = 1'000'000;
      wheel::SeededWheel wheel(++seed);
      wheel::CountingSpins<wheel::SeededWheel> spins(wheel);
      const int count = count_successful_runs(spins, limits, kMillion);
      const WilsonInterval interval = wilson_interval(count, kMillion, kZ999);
      EXPECT_GE(odds.goal_probability, interval.low) << count;
      EXPECT_LE(odds.goal_probability, interval.high) << count;
      EXPECT_LT(interval.high - interval.low, 0.0035);
      const double mean_spins = static_cast<double>(spins.count()) / kMillion;
      EXPECT_NEAR(mean_spins, odds.expected_spins, 0.02 * odds.expected_spins);
    }
  }
}

TEST(ExactOdds, LargestStake) {
  // Level 6 (48) would need a balance of 98 after losing 1 + 3 + 6 + 12 +
  // 24 from a mark below 110; level 5 (24) needs 74 after losing 22.
  const ExactOdds odds = exact_odds(0.1, 100, 10, 50);
  EXPECT_EQ(odds.largest_level, 5u);
  EXPECT_EQ(odds.largest_stake, 24.0);
}

TEST(ExactOdds, AmountsAreRoundedAsARunRoundsThem) {
  const ExactOdds rounded = exact_odds(1, 100.004, 2.001, 39.996);
  const ExactOdds plain = exact_odds(1, 100, 2, 40);
  EXPECT_EQ(rounded.goal_probability, plain.goal_probability);
  EXPECT_EQ(rounded.states, plain.states);
  EXPECT_THROW(exact_odds(0, 100, 2, 40), std::invalid_argument);
}

TEST(ExactOdds, ReportsProgressUpToTheLastSeries) {
  std::vector<ExactOddsProgress> reports;
  const ExactOdds odds =
      exact_odds(0.1, 1000, 100, 500, {},
                 [&](const ExactOddsProgress& progress) { reports.push_back(progress); });
  ASSERT_FALSE(reports.empty());
  EXPECT_EQ(reports.front().phase, ExactOddsProgress::Phase::kExploring);
  EXPECT_EQ(reports.back().phase, ExactOddsProgress::Phase::kSolving);
  EXPECT_EQ(reports.back().series_done, odds.series);
  EXPECT_EQ(reports.back().states, odds.states);
}

// Refused by the work: a stake of 0.01 gains nothing on a won spin, so the
// count before the work falls far short of the states.
TEST(ExactOdds, RefusesAStateSpaceOverTheLimit) {
  const ExactOdds full = exact_odds(0.001, 20, 2, 5);
  ExactOddsOptions options;
  options.max_states = full.states;
  EXPECT_EQ(exact_odds(0.001, 20, 2, 5, options).goal_probability, full.goal_probability);
  options.max_states = full.states / 3;
  try {
    exact_odds(0.001, 20, 2, 5, options);
    FAIL() << "no refusal";
  } catch (const std::length_error& error) {
    const std::string message = error.what();
    EXPECT_NE(message.find("more than " + std::to_string(options.max_states) + " states"),
              std::string::npos)
        << message;
    EXPECT_NE(message.find("would fit: a state limit of about"), std::string::npos) << message;
    EXPECT_NE(message.find("a goal of about"), std::string::npos) << message;
  }
  // A limit that the first series alone passes.
  options.max_states = 10;
  EXPECT_THROW(
      {
        try {
          exact_odds(0.1, 100, 10, 50, options);
        } catch (const std::length_error& error) {
          EXPECT_NE(std::string(error.what()).find("first series"), std::string::npos);
          throw;
        }
      },
      std::length_error);
}

// Each of the exact odds' refusals is a TooManyStates, which a caller tells
// from other failures by name: before the work (the floor count), during
// it, and at the last level whose stake can be worked out.
TEST(ExactOdds, EveryRefusalIsTooManyStates) {
  const std::uint64_t states = exact_odds(0.1, 1000, 100, 500).states;
  struct Case {
    const char* name;
    RunLimits limits;
    std::uint64_t max_states;
  };
  const Case kCases[] = {
      {"before the work", RunLimits(0.1, 100000, 10000, 50000), kDefaultMaxStates},
      {"during the work", RunLimits(0.1, 1000, 100, 500), states - 1},
      {"within the first series", RunLimits(0.1, 100, 10, 50), 10},
      {"at the last level", RunLimits(std::numeric_limits<double>::denorm_min(), 100, 10, 50),
       kDefaultMaxStates},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ExactOddsOptions options;
    options.max_states = c.max_states;
    EXPECT_THROW(exact_odds(c.limits, options), TooManyStates);
  }
}

constexpr double kInf = std::numeric_limits<double>::infinity();

// The count made before the work never passes the count the work makes.
TEST(ExactOdds, CountsNoMoreStatesBeforeTheWorkThanTheWorkFinds) {
  struct Case {
    const char* name;
    double base_unit, initial_balance, goal, max_loss;
  };
  constexpr Case kCases[] = {
      {"base unit 0.1", 0.1, 100, 10, 50},
      {"many series", 0.1, 1000, 100, 500},
      {"large loss limit", 0.1, 100, 0.2, 5000},
      {"base unit 0.03", 0.03, 100, 10, 50},
      {"base unit 0.07", 0.07, 100, 3, 200},
      {"uneven amounts", 0.05, 12.34, 1, 7.77},
      {"stakes rounding to zero", 0.0004, 10, 1, 5},
      {"worked run 3", 0.5, 50, 3, 20},
      {"large balance", 0.1, 1e11, 10, 5000},
      {"negative balance", 1, -100, 30, 200},
      {"goal never reached, nothing to climb", 0.0004, 10, kInf, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const RunLimits limits(c.base_unit, c.initial_balance, c.goal, c.max_loss);
    const double floor = state_count_floor(limits);
    const ExactOdds odds = exact_odds(limits);
    EXPECT_GE(floor, 1);
    EXPECT_LE(floor, static_cast<double>(odds.states));
  }
}

// Where every level gains a cent on a won spin, the count before the work
// is the work's own count, so a limit one state short is refused before any
// state is explored, and the limit at the count is not refused.
TEST(ExactOdds, CountsBeforeTheWorkAsManyStatesAsTheWorkFinds) {
  struct Case {
    const char* name;
    double base_unit, initial_balance, goal, max_loss;
  };
  constexpr Case kCases[] = {
      {"base unit 0.1", 0.1, 100, 10, 50},
      {"many series", 0.1, 1000, 100, 500},
      {"base unit 0.01", 0.01, 354.13, 2.3, 50.91},
      {"base unit 0.03", 0.03, 100, 10, 50},
      {"base unit 0.07, loss limit above the balance", 0.07, 100, 3, 200},
      {"base unit 0.13", 0.13, 367.1, 4.8, 177.5},
      {"base unit 0.25", 0.25, 150.86, 19, 125.31},
      {"uneven amounts", 0.05, 12.34, 1, 7.77},
      {"negative balance", 1, -100, 30, 200},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const RunLimits limits(c.base_unit, c.initial_balance, c.goal, c.max_loss);
    const ExactOdds odds = exact_odds(limits);
    EXPECT_EQ(state_count_floor(limits), static_cast<double>(odds.states));
    ExactOddsOptions options;
    options.max_states = odds.states - 1;
    int reports = 0;
    EXPECT_THAT([&] { exact_odds(limits, options, [&](const ExactOddsProgress&) { ++reports; }); },
                ThrowsMessage<TooManyStates>(HasSubstr("counted before the work")));
    EXPECT_EQ(reports, 0);
    options.max_states = odds.states;
    EXPECT_EQ(exact_odds(limits, options).states, odds.states);
  }
}

TEST(ExactOdds, CountsNoStateBeforeTheWorkForARunThatPlaysNoSpin) {
  struct Case {
    const char* name;
    double base_unit, initial_balance, goal, max_loss;
  };
  constexpr Case kCases[] = {
      {"no goal", 0.1, 100, 0, 50},
      {"no goal, a loss limit above a large balance", 1, 2684454.56, 0, 7381975.04},
      {"a goal below zero", 0.1, 100, -5, 50},
      {"a balance below the first stake", 1, 0.5, 10, 0.5},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const RunLimits limits(c.base_unit, c.initial_balance, c.goal, c.max_loss);
    EXPECT_EQ(exact_odds(limits).states, 0u);
    EXPECT_EQ(state_count_floor(limits), 0);
  }
}

TEST(ExactOdds, RefusesAtOnceWhatCannotFit) {
  struct Case {
    const char* name;
    double base_unit, initial_balance, goal, max_loss;
    const char* message;
  };
  constexpr Case kCases[] = {
      {"huge loss limit", 0.1, 100, 10, 1e300, "within its first series already"},
      {"huge loss limit, base unit 1", 1, 100, 10, 1e300, "within its first series already"},
      {"huge goal", 0.1, 100, 1e300, 50, "a smaller goal or loss limit"},
      {"no loss limit", 0.1, 100, 10, kInf, "without a loss limit the run has unbounded states"},
      {"goal never reached", 0.1, 100, kInf, 50, "with a goal that is never reached"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    int reports = 0;
    EXPECT_THAT(
        [&] {
          exact_odds(c.base_unit, c.initial_balance, c.goal, c.max_loss, {},
                     [&](const ExactOddsProgress&) { ++reports; });
        },
        ThrowsMessage<std::length_error>(
            AllOf(HasSubstr(c.message), HasSubstr(std::to_string(kDefaultMaxStates)))));
    // Refused before the first state was explored.
    EXPECT_EQ(reports, 0);
  }
}

// Limits with which no spin is played have their answer without any state.
// The smallest base unit stakes 0.00 up to beyond the last level whose
// stake can be worked out: a run may lose its way there, and the rule fails
// on the stake after it, so the odds are refused, as the count before the
// work is made, without that failure.
TEST(ExactOdds, RefusesARunThatReachesTheLastLevelWithAStake) {
  const RunLimits limits(std::numeric_limits<double>::denorm_min(), 100, 10, 50);
  const double floor = state_count_floor(limits);
  EXPECT_GE(floor, static_cast<double>(kLevelsInRange));
  EXPECT_LT(floor, HUGE_VAL);
  EXPECT_THAT([&] { exact_odds(limits); },
              ThrowsMessage<std::length_error>(HasSubstr("reaches level 1025")));
}

TEST(ExactOdds, InfiniteLimitsThatEndARunAtOnce) {
  struct Case {
    const char* name;
    double goal, max_loss;
    double goal_probability;
  };
  constexpr Case kCases[] = {
      {"loss limit -inf", 5, -kInf, 0},
      {"goal -inf", -kInf, 50, 1},
      {"goal -inf without a loss limit", -kInf, kInf, 1},
      {"goal +inf, loss limit -inf", kInf, -kInf, 0},
      {"goal +inf, loss limit below the first stake", kInf, 9.99, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const ExactOdds odds = exact_odds(1, 100, c.goal, c.max_loss);
    EXPECT_EQ(odds.goal_probability, c.goal_probability);
    EXPECT_EQ(odds.states, 0u);
    EXPECT_EQ(odds.expected_loss, 0);
  }
  EXPECT_THROW(exact_odds(1, 100, kInf, kInf), std::invalid_argument);
  EXPECT_THROW(exact_odds(1, 100, std::nan(""), 50), std::invalid_argument);
}

}  // namespace
}  // namespace orvanta
