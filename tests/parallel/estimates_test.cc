// The command's estimates on the pool: each run on its own stream, so the
// answer is the same on any number of threads and on every platform.

#include "parallel/estimates.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "strategy/estimation/success_percentage.h"
#include "tests/fakes/interesting_amounts.h"
#include "wheel/stream_seed.h"
#include "wheel/wheel.h"

namespace orvanta::parallel {
namespace {

using wheel::stream_seed;

using Amounts = fakes::RunAmounts;

constexpr Amounts kAmounts[] = {
    fakes::kTenthsRun,
    {1, 100, 5, 50},
    fakes::kOddCentsRun,
    // Beyond whole-cent counting: the rounding path, with a ladder per task.
    fakes::kBeyondWholeCentsRun,
};

TEST(ParallelEstimates, TheSameCountOnAnyNumberOfThreads) {
  ThreadPool one(1);
  ThreadPool two(2);
  ThreadPool many(9);
  for (const Amounts& a : kAmounts) {
    SCOPED_TRACE(a.base_unit);
    const RunLimits limits(a.base_unit, a.initial_balance, a.goal, a.max_loss);
    for (const std::uint64_t seed : {1u, 77u}) {
      const int alone = count_successful_runs(one, seed, 0, limits, 3000);
      EXPECT_EQ(count_successful_runs(two, seed, 0, limits, 3000), alone);
      EXPECT_EQ(count_successful_runs(many, seed, 0, limits, 3000), alone);
    }
  }
}

// Run i is the run on the wheel of stream_seed(seed, estimate, i), played
// alone, whatever thread plays it.
TEST(ParallelEstimates, EveryRunOnItsOwnStream) {
  ThreadPool pool(4);
  const RunLimits limits(0.1, 100, 10, 50);
  for (const std::uint64_t estimate : {0u, 3u}) {
    int replayed = 0;
    StakeLadder ladder(limits);
    for (int run = 0; run < 500; ++run) {
      wheel::SeededWheel wheel(stream_seed(42, estimate, static_cast<std::uint64_t>(run)));
      if (play_simulated_run(wheel, limits, ladder)) ++replayed;
    }
    EXPECT_EQ(count_successful_runs(pool, 42, estimate, limits, 500), replayed);
  }
}

TEST(ParallelEstimates, StreamSeedsOfDistinctPlacesDiffer) {
  std::set<std::uint64_t> seeds;
  for (std::uint64_t seed : {0u, 1u})
    for (std::uint64_t estimate = 0; estimate < 20; ++estimate)
      for (std::uint64_t run = 0; run < 50; ++run) seeds.insert(stream_seed(seed, estimate, run));
  EXPECT_EQ(seeds.size(), 2u * 20 * 50);
}

// Worked out once with the Linux build (orvanta percentage --seed); the
// Windows build must come out the same.
TEST(ParallelEstimates, PercentagesMatchTheFiguresFixedOnLinux) {
  struct Case {
    std::uint64_t seed;
    Amounts amounts;
    double percentage;
  };
  constexpr Case kCases[] = {
      {1, {0.1, 100, 10, 50}, 62.88},
      {2026, {0.2, 200, 20, 100}, 63.34},
  };
  ThreadPool pool(3);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.seed);
    const Amounts& a = c.amounts;
    EXPECT_EQ(success_percentage(pool, c.seed, a.base_unit, a.initial_balance, a.goal, a.max_loss),
              c.percentage);
  }
}

TEST(ParallelEstimates, TheSearchIsTheSameOnAnyNumberOfThreads) {
  const std::vector<double> chips = {0.1, 0.2, 0.5, 1, 2, 500};
  ThreadPool one(1);
  ThreadPool many(6);
  std::vector<double> seen_one;
  std::vector<double> seen_many;
  const OptimalBaseUnit alone =
      optimal_base_unit(one, 5, chips, 100, 10, 50,
                        [&](std::size_t, double, double p, bool) { seen_one.push_back(p); });
  const OptimalBaseUnit spread =
      optimal_base_unit(many, 5, chips, 100, 10, 50,
                        [&](std::size_t, double, double p, bool) { seen_many.push_back(p); });
  EXPECT_EQ(spread.index, alone.index);
  EXPECT_EQ(spread.percentage, alone.percentage);
  EXPECT_EQ(seen_many, seen_one);
  ASSERT_EQ(seen_one.size(), chips.size());
  EXPECT_EQ(seen_one.back(), 0.0);  // 500 is above the goal: not allowed
  // Chip j draws from estimate j's streams: its percentage is that of a
  // lone count on them.
  ThreadPool pool(2);
  const RunLimits limits(0.2, 100, 10, 50);
  EXPECT_EQ(seen_one[1],
            to_percentage(count_successful_runs(pool, 5, 1, limits, kRepetitions), kRepetitions));
}

ExactOddsOptions on(ThreadPool& pool) {
  ExactOddsOptions options;
  options.for_each = [&pool](std::size_t count, const std::function<void(std::size_t)>& task) {
    pool.for_each(count, task);
  };
  options.share_small_work = true;
  return options;
}

// The series on the pool: the same odds to the last bit as on the calling
// thread alone, and the same refusal.
TEST(ParallelEstimates, ExactOddsAreTheSameOnAnyNumberOfThreads) {
  ThreadPool many(8);
  for (const Amounts& a : {fakes::kTenthsRun, fakes::kTenthsRunTenfold,
                           Amounts{0.0004, 10, 0.05, 0.1}, Amounts{1, 100, 2, 40}}) {
    SCOPED_TRACE(a.initial_balance);
    const RunLimits limits(a.base_unit, a.initial_balance, a.goal, a.max_loss);
    const ExactOdds alone = exact_odds(limits);
    const ExactOdds spread = exact_odds(limits, on(many));
    EXPECT_EQ(spread.goal_probability, alone.goal_probability);
    EXPECT_EQ(spread.floor_probability, alone.floor_probability);
    EXPECT_EQ(spread.expected_final_balance, alone.expected_final_balance);
    EXPECT_EQ(spread.expected_spins, alone.expected_spins);
    EXPECT_EQ(spread.states, alone.states);
    EXPECT_EQ(spread.series, alone.series);
    EXPECT_EQ(spread.largest_level, alone.largest_level);
  }
  const RunLimits limits(0.1, 1000, 100, 500);
  const auto refusal = [&](ExactOddsOptions options) {
    options.max_states = 200000;
    try {
      exact_odds(limits, options);
    } catch (const std::length_error& error) {
      return std::string(error.what());
    }
    return std::string("no refusal");
  };
  const std::string message = refusal({});
  EXPECT_NE(message.find("more than 200000 states"), std::string::npos) << message;
  EXPECT_EQ(refusal(on(many)), message);
}

TEST(ParallelEstimates, RefusesWhatTheRunRefuses) {
  ThreadPool pool(2);
  EXPECT_THROW(success_percentage(pool, 1, 0, 100, 10, 50), std::invalid_argument);
  EXPECT_THROW(optimal_base_unit(pool, 1, {0.1}, 100, std::nan(""), 50), std::invalid_argument);
}

// The console's lines, kept.
class KeptLines final : public Console {
 public:
  void print_line(std::string_view line) override { lines.emplace_back(line); }
  std::vector<std::string> lines;
};

// The percentage that tells its notice is the same figure, told once, and
// only for amounts that a run takes.
TEST(ParallelEstimates, TheToldPercentageNoticesOnlyWhatItPlays) {
  ThreadPool pool(3);
  KeptLines console;
  EXPECT_EQ(success_percentage(pool, 1, console, 0.1, 100, 10, 50), 62.88);
  EXPECT_EQ(console.lines, std::vector<std::string>{kProbabilityNotice});

  KeptLines refused;
  EXPECT_THROW(success_percentage(pool, 1, refused, 0, 100, 10, 50), std::invalid_argument);
  EXPECT_THROW(success_percentage(pool, 1, refused, 0.1, std::nan(""), 10, 50),
               std::invalid_argument);
  EXPECT_TRUE(refused.lines.empty());
}

}  // namespace
}  // namespace orvanta::parallel
