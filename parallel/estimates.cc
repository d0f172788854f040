#include "parallel/estimates.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>

#include "parallel/lanes.h"
#include "strategy/estimation/success_percentage.h"
#include "wheel/stream_seed.h"
#include "wheel/wheel.h"

namespace orvanta::parallel {

namespace {

// Runs per task: enough to make taking a task cheap against playing it,
// few enough to keep all threads busy to the end.
constexpr int kRunsPerTask = 64;

// The least work, by its first task, that is shared among the threads.
constexpr double kSecondsToShare = 0.002;

// One estimate's runs and how they are played: side by side in lanes
// where whole cents are exact and the processor steps lanes with AVX2,
// else one after the other.
struct Estimate {
  Estimate(std::uint64_t estimate_in, const RunLimits& limits_in, int* successes_in)
      : estimate(estimate_in), limits(&limits_in), ladder(limits_in), successes(successes_in) {
    if (limits_in.whole_cents_exact()) {
      ladder.rungs();
      if (avx2_lanes_available()) lanes = std::make_unique<LaneLadder>(ladder);
    }
  }

  std::uint64_t estimate;
  const RunLimits* limits;
  StakeLadder ladder;                 // made ready: copied by each task that plays alone
  std::unique_ptr<LaneLadder> lanes;  // shared by the tasks that play in lanes
  int* successes;
};

// Plays runs [first, first + count) of an estimate.
int play_runs(std::uint64_t seed, const Estimate& estimate, int first, int count) {
  if (estimate.lanes) {
    return count_in_lanes(*estimate.lanes, seed, estimate.estimate, first, count, LaneStep::kAvx2);
  }
  // A ladder of its own: the rounding of every debit works levels out on
  // demand. A copy of one made ready costs a few levels.
  StakeLadder ladder = estimate.ladder;
  int successes = 0;
  for (int run = first; run < first + count; ++run) {
    wheel::SeededWheel wheel(
        wheel::stream_seed(seed, estimate.estimate, static_cast<std::uint64_t>(run)));
    if (play_simulated_run(wheel, *estimate.limits, ladder)) ++successes;
  }
  return successes;
}

// Plays every run of the estimates, in tasks of kRunsPerTask runs.
void play_estimates(ThreadPool& pool, std::uint64_t seed, const std::vector<Estimate>& estimates,
                    int repetitions) {
  const int tasks_per_estimate = (repetitions + kRunsPerTask - 1) / kRunsPerTask;
  const auto per = static_cast<std::size_t>(tasks_per_estimate);
  std::vector<int> counts(estimates.size() * per, 0);
  const auto play = [&](std::size_t task) {
    const Estimate& estimate = estimates[task / per];
    const int first = static_cast<int>(task % per) * kRunsPerTask;
    counts[task] = play_runs(seed, estimate, first, std::min(kRunsPerTask, repetitions - first));
  };
  // The first task on the calling thread tells what the work costs: work
  // too small to share (some milliseconds on one thread) stays there, as
  // waking the pool would cost more than it saves. Each task writes its own
  // slot, so the answer is the same either way.
  if (counts.empty()) return;
  const auto start = std::chrono::steady_clock::now();
  play(0);
  const std::chrono::duration<double> first = std::chrono::steady_clock::now() - start;
  if (first.count() * static_cast<double>(counts.size()) < kSecondsToShare) {
    for (std::size_t task = 1; task < counts.size(); ++task) play(task);
  } else {
    pool.for_each(counts.size() - 1, [&](std::size_t task) { play(task + 1); });
  }
  for (std::size_t e = 0; e < estimates.size(); ++e) {
    int total = 0;
    for (std::size_t t = 0; t < per; ++t) total += counts[e * per + t];
    *estimates[e].successes = total;
  }
}

}  // namespace

int count_successful_runs(ThreadPool& pool, std::uint64_t seed, std::uint64_t estimate,
                          const RunLimits& limits, int repetitions) {
  int successes = 0;
  std::vector<Estimate> estimates;
  estimates.emplace_back(estimate, limits, &successes);
  play_estimates(pool, seed, estimates, repetitions);
  return successes;
}

namespace {

double percentage_of_runs(ThreadPool& pool, std::uint64_t seed, const RunLimits& limits) {
  return to_percentage(count_successful_runs(pool, seed, 0, limits, kRepetitions), kRepetitions);
}

}  // namespace

double success_percentage(ThreadPool& pool, std::uint64_t seed, double base_unit,
                          double initial_balance, double goal, double max_loss) {
  return percentage_of_runs(pool, seed, RunLimits(base_unit, initial_balance, goal, max_loss));
}

double success_percentage(ThreadPool& pool, std::uint64_t seed, Console& console, double base_unit,
                          double initial_balance, double goal, double max_loss) {
  const RunLimits limits(base_unit, initial_balance, goal, max_loss);
  console.print_line(kProbabilityNotice);
  return percentage_of_runs(pool, seed, limits);
}

OptimalBaseUnit optimal_base_unit(ThreadPool& pool, std::uint64_t seed,
                                  const std::vector<double>& base_units, double initial_balance,
                                  double goal, double max_loss, const ChipProgress& progress) {
  check_run_amounts(initial_balance, goal, max_loss);
  std::vector<std::optional<RunLimits>> limits(base_units.size());
  std::vector<int> successes(base_units.size(), 0);
  std::vector<Estimate> estimates;
  estimates.reserve(base_units.size());
  for (std::size_t j = 0; j < base_units.size(); ++j) {
    if (!is_allowed_base_unit(base_units[j], initial_balance, goal, max_loss)) continue;
    limits[j].emplace(base_units[j], initial_balance, goal, max_loss);
    estimates.emplace_back(j, *limits[j], &successes[j]);
  }
  play_estimates(pool, seed, estimates, kRepetitions);
  std::vector<double> percentages(base_units.size(), 0.0);
  for (std::size_t j = 0; j < base_units.size(); ++j) {
    if (limits[j]) percentages[j] = to_percentage(successes[j], kRepetitions);
    if (progress) progress(j, base_units[j], percentages[j], limits[j].has_value());
  }
  return pick_optimal_base_unit(base_units, percentages);
}

}  // namespace orvanta::parallel
