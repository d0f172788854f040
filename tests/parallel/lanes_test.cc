// Runs played side by side in lanes against the same runs played alone, one
// after the other: each run's answer is its own, whatever lane plays it.

#include "parallel/lanes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "parallel/estimates.h"
#include "tests/fakes/interesting_amounts.h"
#include "tests/fakes/rejected_draws.h"
#include "wheel/stream_seed.h"
#include "wheel/wheel.h"

namespace orvanta::parallel {
namespace {

using wheel::stream_seed;

// Whether each of runs [0, count) reached the goal, played alone.
std::vector<bool> answers_alone(const RunLimits& limits, std::uint64_t seed, std::uint64_t estimate,
                                int count) {
  StakeLadder ladder(limits);
  std::vector<bool> answers;
  for (int run = 0; run < count; ++run) {
    wheel::SeededWheel wheel(stream_seed(seed, estimate, static_cast<std::uint64_t>(run)));
    answers.push_back(play_simulated_run(wheel, limits, ladder));
  }
  return answers;
}

int successes(const std::vector<bool>& answers, int first, int count) {
  int total = 0;
  for (int run = first; run < first + count; ++run)
    total += answers[static_cast<std::size_t>(run)] ? 1 : 0;
  return total;
}

// Both ways of stepping over every short range from the start (fewer runs
// than lanes, a few more, one per lane refill) and over longer ranges at
// odd offsets: a count is right for every range only if each run's answer
// is.
void expect_lanes_agree(const RunLimits& limits, std::uint64_t seed, std::uint64_t estimate) {
  constexpr int kRuns = 240;
  const std::vector<bool> alone = answers_alone(limits, seed, estimate, kRuns);
  struct Range {
    int first, count;
  };
  std::vector<Range> ranges;
  for (int count = 0; count <= 20; ++count) ranges.push_back({0, count});
  for (const Range range : {Range{1, 63}, Range{17, 100}, Range{0, kRuns}}) {
    ranges.push_back(range);
  }
  for (const Range& range : ranges) {
    SCOPED_TRACE("runs " + std::to_string(range.first) + " to " +
                 std::to_string(range.first + range.count));
    const int expected = successes(alone, range.first, range.count);
    // Lanes of their own each time, from a ladder whose rungs they build.
    const LaneLadder ladder{StakeLadder(limits)};
    ASSERT_EQ(count_in_lanes(ladder, seed, estimate, range.first, range.count, LaneStep::kPortable),
              expected);
    if (avx2_lanes_available()) {
      ASSERT_EQ(count_in_lanes(ladder, seed, estimate, range.first, range.count, LaneStep::kAvx2),
                expected);
    }
  }
}

TEST(Lanes, EachRunGivesTheAnswerItGivesAlone) {
  using Case = fakes::RunAmounts;
  constexpr Case kCases[] = {
      fakes::kTenthsRun,
      fakes::kUnitsRun,
      fakes::kHalvesRun,
      fakes::kHundredthsOfACentRun,
      fakes::kOddCentsRun,
      fakes::kSevenCentsRun,
      fakes::kLargeUnitsRun,
      // A won level-2 spin lands on the mark's cent; stakes that round to
      // zero at the first levels.
      {0.001, 100, 0.05, 1},
      {0.0004, 100, 0.03, 0.06},
      // Stakes past 32 bits of cents from the third level on.
      {1e6, 3e8, 1e7, 2e8},
      // Stakes that round to zero for a thousand levels: every loss lands
      // on the mark's cent.
      {1e-310, 100, 0.02, 0.05},
      // Runs that end before their first spin, or never lose their way.
      fakes::kGoalAlreadyMet,
      fakes::kLossLimitBelowTheFirstStake,
      {0.1, 100, 10, 1e6},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE("base " + std::to_string(c.base_unit) + " balance " +
                 std::to_string(c.initial_balance) + " goal " + std::to_string(c.goal) +
                 " max_loss " + std::to_string(c.max_loss));
    const RunLimits limits(c.base_unit, c.initial_balance, c.goal, c.max_loss);
    for (const std::uint64_t seed : {1u, 2026u}) expect_lanes_agree(limits, seed, 3);
  }
}

// Runs that land exactly on the cents where whole cents and doubles could
// part (fakes::threshold_runs).
TEST(Lanes, RunsOnTheThresholdsGiveTheAnswersTheyGiveAlone) {
  for (const fakes::ThresholdRun& run : fakes::threshold_runs(8)) {
    const auto& [base_unit, initial_balance, goal, max_loss] = run.amounts;
    const RunLimits limits(base_unit, initial_balance, goal, max_loss);
    ASSERT_TRUE(limits.whole_cents_exact());
    SCOPED_TRACE("base " + std::to_string(base_unit) + " balance " +
                 std::to_string(initial_balance) + " goal " + std::to_string(goal) + " max_loss " +
                 std::to_string(max_loss));
    expect_lanes_agree(limits, 7 + static_cast<std::uint64_t>(run.draw), 0);
  }
}

// The pockets of the seeded wheel's draw from a given stream.
class StreamWheel {
 public:
  explicit StreamWheel(const RunStream& stream) : generator_(stream) {}
  double spin_wheel() { return static_cast<int>(generator_.below(kPockets)); }

 private:
  wheel::Xoshiro256pp generator_;
};

// A draw that Lemire's method rejects comes about once in 2^60 draws, so
// each run here starts from a stream made to draw one at its k-th pocket.
TEST(Lanes, RunsWhoseDrawsAreRejectedGiveTheAnswersTheyGiveAlone) {
  const StreamOfRun stream_of = [](int run) {
    return test_support::stream_rejecting_at(
        1 + (run * 7) % 50, wheel::Xoshiro256pp(static_cast<std::uint64_t>(run) + 1).state());
  };
  // The made streams draw the word 0 where they are meant to.
  for (const int spin : {1, 2, 30}) {
    wheel::Xoshiro256pp generator(
        test_support::stream_rejecting_at(spin, wheel::Xoshiro256pp(9).state()));
    for (int draw = 1; draw < spin; ++draw) EXPECT_NE(generator.next(), 0u);
    EXPECT_EQ(generator.next(), 0u);
  }
  const RunLimits limits(0.1, 100, 10, 50);
  constexpr int kRuns = 120;
  StakeLadder alone_ladder(limits);
  std::vector<bool> alone;
  for (int run = 0; run < kRuns; ++run) {
    StreamWheel wheel(stream_of(run));
    alone.push_back(play_simulated_run(wheel, limits, alone_ladder));
  }
  const LaneLadder ladder{StakeLadder(limits)};
  for (const int first : {0, 3, 41}) {
    const int count = kRuns - first;
    SCOPED_TRACE("runs from " + std::to_string(first));
    const int expected = successes(alone, first, count);
    EXPECT_EQ(count_in_lanes(ladder, stream_of, first, count, LaneStep::kPortable), expected);
    if (avx2_lanes_available()) {
      EXPECT_EQ(count_in_lanes(ladder, stream_of, first, count, LaneStep::kAvx2), expected);
    }
  }
}

}  // namespace
}  // namespace orvanta::parallel
