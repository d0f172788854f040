// The optimal base unit search: among the chip values that a table offers,
// the one with the highest success percentage.
//
// A chip is a candidate only if it is at most the goal, the starting
// balance and the loss limit; other chips count as 0.0 without an estimate.
// On equal percentages the first chip in the host's order wins.

#ifndef ORVANTA_STRATEGY_ESTIMATION_OPTIMAL_BASE_UNIT_H_
#define ORVANTA_STRATEGY_ESTIMATION_OPTIMAL_BASE_UNIT_H_

#include <cstddef>
#include <stdexcept>
#include <vector>

#include "strategy/estimation/success_percentage.h"
#include "strategy/host/console.h"
#include "strategy/host/spin_source.h"
#include "strategy/host/table_services.h"

namespace orvanta {

inline constexpr char kOptimalBaseUnitNotice[] =
    "Please wait while calculating the optimal base unit ...";

struct OptimalBaseUnit {
  std::size_t index;  // position of the chip in the host's list
  double base_unit;   // its value
  double percentage;
};

// Whether a chip may be estimated: at most the goal, the starting balance
// and the loss limit, compared unrounded.
inline bool is_allowed_base_unit(double base_unit, double initial_balance, double goal,
                                 double max_loss) {
  return base_unit <= goal && base_unit <= initial_balance && base_unit <= max_loss;
}

// Told of each chip's percentage as soon as it is known.
struct NoProgress {
  void operator()(std::size_t /*index*/, double /*base_unit*/, double /*percentage*/,
                  bool /*allowed*/) const {}
};

// The percentage of every chip, in the host's order.
template <class Source, class Progress = NoProgress>
std::vector<double> base_unit_percentages(Source& source, const std::vector<double>& base_units,
                                          double initial_balance, double goal, double max_loss,
                                          Progress&& progress = {}) {
  std::vector<double> percentages;
  percentages.reserve(base_units.size());
  for (const double base_unit : base_units) {
    const bool allowed = is_allowed_base_unit(base_unit, initial_balance, goal, max_loss);
    percentages.push_back(
        allowed ? success_percentage(source, base_unit, initial_balance, goal, max_loss) : 0.0);
    progress(percentages.size() - 1, base_unit, percentages.back(), allowed);
  }
  return percentages;
}

// The first chip with the largest percentage. Throws std::invalid_argument
// for an empty list.
OptimalBaseUnit pick_optimal_base_unit(const std::vector<double>& base_units,
                                       const std::vector<double>& percentages);

// The search as the host calls it: refuses the amounts that
// check_run_amounts refuses before anything else, then writes
// kOptimalBaseUnitNotice, asks the table for its chips once and estimates
// every candidate.
template <class Source, class Progress = NoProgress>
OptimalBaseUnit Orvanta_Optimal_Base_Unit(ChipValues& table, Source& spins, Console& console,
                                          double initial_balance, double goal, double max_loss,
                                          Progress&& progress = {}) {
  check_run_amounts(initial_balance, goal, max_loss);
  console.print_line(kOptimalBaseUnitNotice);
  const std::vector<double> base_units = table.get_base_units();
  return pick_optimal_base_unit(
      base_units,
      base_unit_percentages(spins, base_units, initial_balance, goal, max_loss, progress));
}

}  // namespace orvanta

#endif  // ORVANTA_STRATEGY_ESTIMATION_OPTIMAL_BASE_UNIT_H_
