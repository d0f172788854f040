/*
 * Ranks chips by exact odds in one pass over the host's list, then picks the best and sorts. The
 * table version checks the amounts and prints its notice first, then hands the table's chips to
 * the plain one.
 */
#include "strategy/estimation/exact_base_unit_ranking.h"

#include <algorithm>

namespace orvanta {

ExactBaseUnitRanking rank_base_units_exactly(const std::vector<double>& base_units,
                                             double initial_balance, double goal, double max_loss,
                                             const ChipOddsFn& odds_of) {
  ExactBaseUnitRanking answer{{}, {}};
  std::vector<double> chances;
  answer.ranked.reserve(base_units.size());
  chances.reserve(base_units.size());
  for (std::size_t index = 0; index < base_units.size(); ++index) {
    const double base_unit = base_units[index];
    RankedBaseUnit chip{index, base_unit, std::nullopt};
    if (is_allowed_base_unit(base_unit, initial_balance, goal, max_loss)) {
      const RunLimits limits(base_unit, initial_balance, goal, max_loss);
      chip.odds = odds_of ? odds_of(index, limits) : exact_odds(limits);
    }
    // Refused chips are added too, as 0.0, so chances stays parallel to base_units.
    chances.push_back(chip.chance());
    answer.ranked.push_back(chip);
  }
  // Uses chances, still in the host's order, so the sort below cannot affect the pick.
  answer.best = pick_optimal_base_unit(base_units, chances);
  answer.best.percentage = 100 * answer.best.percentage;
  // Stability keeps ties in the host's order: chances 0.4, 0.6, 0.6 rank as indexes 1, 2, 0.
  std::stable_sort(
      answer.ranked.begin(), answer.ranked.end(),
      [](const RankedBaseUnit& a, const RankedBaseUnit& b) { return a.chance() > b.chance(); });
  return answer;
}

ExactBaseUnitRanking rank_table_base_units_exactly(ChipValues& table, Console& console,
                                                   double initial_balance, double goal,
                                                   double max_loss, const ChipOddsFn& odds_of) {
  check_run_amounts(initial_balance, goal, max_loss);
  console.print_line(kOptimalBaseUnitNotice);
  return rank_base_units_exactly(table.get_base_units(), initial_balance, goal, max_loss, odds_of);
}

}  // namespace orvanta
