// The estimates of the orvanta command on all cores.
//
// Every simulated run draws from its own stream of the seeded wheel,
// derived from the seed and the run's place (wheel::stream_seed), so the answer
// for a seed is the same on any number of threads and on every platform.
// It differs from the answer of the one wheel that the host's spin source
// stands for, whose runs draw one after the other from one stream.

#ifndef ORVANTA_PARALLEL_ESTIMATES_H_
#define ORVANTA_PARALLEL_ESTIMATES_H_

#include <cstdint>
#include <functional>
#include <vector>

#include "parallel/thread_pool.h"
#include "strategy/estimation/exact_odds.h"
#include "strategy/estimation/optimal_base_unit.h"
#include "strategy/estimation/simulated_run.h"
#include "strategy/host/console.h"

namespace orvanta::parallel {

// The count of the `repetitions` runs that reached the goal, run i on
// wheel::stream_seed(seed, estimate, i).
int count_successful_runs(ThreadPool& pool, std::uint64_t seed, std::uint64_t estimate,
                          const RunLimits& limits, int repetitions);

// The success percentage of kRepetitions runs.
double success_percentage(ThreadPool& pool, std::uint64_t seed, double base_unit,
                          double initial_balance, double goal, double max_loss);

// The same, as Orvanta_Percentage tells it: refuses what RunLimits refuses
// before anything else, then writes kProbabilityNotice on `console`.
double success_percentage(ThreadPool& pool, std::uint64_t seed, Console& console, double base_unit,
                          double initial_balance, double goal, double max_loss);

// Told of each chip's percentage, in the host's order, once all are known.
using ChipProgress =
    std::function<void(std::size_t index, double base_unit, double percentage, bool allowed)>;

// The search over the chips: chip j's runs on estimate j's streams, all
// chips' runs spread over the pool together. Refuses what check_run_amounts
// refuses; writes no console line.
OptimalBaseUnit optimal_base_unit(ThreadPool& pool, std::uint64_t seed,
                                  const std::vector<double>& base_units, double initial_balance,
                                  double goal, double max_loss, const ChipProgress& progress = {});

}  // namespace orvanta::parallel

#endif  // ORVANTA_PARALLEL_ESTIMATES_H_
