// The optimal base unit search by exact odds: the chips of a table ranked by
// their exact chance of reaching the goal on a fair single-zero wheel, with
// what each run costs on average, instead of sampled percentages.
//
// The candidates and the pick are those of the sampled search
// (optimal_base_unit.h): a chip that is not allowed counts as 0.0 without an
// estimate, and on equal chances the first chip in the host's order wins.

#ifndef ORVANTA_STRATEGY_ESTIMATION_EXACT_BASE_UNIT_RANKING_H_
#define ORVANTA_STRATEGY_ESTIMATION_EXACT_BASE_UNIT_RANKING_H_

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

#include "strategy/estimation/exact_odds.h"
#include "strategy/estimation/optimal_base_unit.h"
#include "strategy/host/console.h"
#include "strategy/host/table_services.h"

namespace orvanta {

struct RankedBaseUnit {
  std::size_t index;  // position of the chip in the host's list
  double base_unit;
  std::optional<ExactOdds> odds;  // empty when the chip is not allowed

  // The chip's chance of reaching the goal; 0.0 when it is not allowed.
  double chance() const { return odds ? odds->goal_probability : 0.0; }
};

struct ExactBaseUnitRanking {
  // Every chip, the highest chance first; equal chances in the host's order.
  std::vector<RankedBaseUnit> ranked;
  // The first chip with the highest chance, that chance in percent.
  OptimalBaseUnit best;
};

// Works out the exact odds of one allowed chip's run, with the caller's
// options and progress; `index` is the chip's position in the host's list.
// Empty: exact_odds with the default options. Errors reach the caller of
// the ranking unchanged.
using ChipOddsFn = std::function<ExactOdds(std::size_t index, const RunLimits& limits)>;

// Ranks `base_units` for the other amounts of a run. Throws
// std::invalid_argument for an empty list and for what RunLimits refuses.
ExactBaseUnitRanking rank_base_units_exactly(const std::vector<double>& base_units,
                                             double initial_balance, double goal, double max_loss,
                                             const ChipOddsFn& odds_of = {});

// The search as the command calls it: refuses the amounts that
// check_run_amounts refuses before anything else, then writes
// kOptimalBaseUnitNotice, asks the table for its chips once and ranks them.
ExactBaseUnitRanking rank_table_base_units_exactly(ChipValues& table, Console& console,
                                                   double initial_balance, double goal,
                                                   double max_loss, const ChipOddsFn& odds_of = {});

}  // namespace orvanta

#endif  // ORVANTA_STRATEGY_ESTIMATION_EXACT_BASE_UNIT_RANKING_H_
