/*
 * Works out, for a grid of balances from 0 to a target, the best chance of reaching the target and
 * the chance a given policy has. Both solvers start with 1 at the target and 0 below it, and sweep
 * the states until no value moves by more than 1e-16. They share one formula for a round, so their
 * results differ only by the stakes chosen. The best-chance solver reads its policy off
 * afterwards, from the settled values.
 */
#include "tests/strategy/estimation/ceiling_reference.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "strategy/rules/ten_street_bet.h"

namespace orvanta::testing_reference {

namespace {

// The chance at state j after a round of `stake` on `bet`, given `value`:
// past the target a state counts as the target.
double after_round(const std::vector<double>& value, std::int64_t target, const WheelBet& bet,
                   std::int64_t j, std::int64_t stake) {
  const double q = static_cast<double>(bet.winning_pockets) / kPockets;
  const double l = static_cast<double>(kPockets - bet.winning_pockets) / kPockets;
  const std::int64_t up = std::min(target, j + bet.win * stake);
  // The lower index stays at or above 0 only if the stake's loss is covered by j; there is no
  // check here.
  return q * value[static_cast<std::size_t>(up)] +
         l * value[static_cast<std::size_t>(j - bet.loss * stake)];
}

// Whole units only: with a loss of 10 per unit, state 35 covers 3, and a limit of 2 makes it 2. A
// negative limit means none.
std::int64_t most_stake(const CeilingGrid& grid, const WheelBet& bet, std::int64_t j) {
  std::int64_t most = j / bet.loss;
  if (grid.max_stake >= 0) most = std::min(most, grid.max_stake);
  return most;
}

}  // namespace

ReferenceCeiling reference_ceiling(const CeilingGrid& grid, std::span<const WheelBet> bets) {
  const auto n = static_cast<std::size_t>(grid.target + 1);
  std::vector<double> value(n, 0.0);
  value[n - 1] = 1.0;
  for (;;) {
    // The copy carries the target's 1 over, and lets each state read only the previous sweep.
    std::vector<double> next = value;
    double change = 0;
    for (std::int64_t j = 0; j < grid.target; ++j) {
      double best = 0;
      for (const WheelBet& bet : bets) {
        for (std::int64_t s = 1; s <= most_stake(grid, bet, j); ++s) {
          best = std::max(best, after_round(value, grid.target, bet, j, s));
        }
      }
      next[static_cast<std::size_t>(j)] = best;
      change = std::max(change, std::abs(best - value[static_cast<std::size_t>(j)]));
    }
    value = next;
    if (change <= 1e-16) break;
  }
  ReferenceCeiling answer{value, std::vector<std::int64_t>(n, 0), std::vector<int>(n, -1)};
  for (std::int64_t j = 0; j < grid.target; ++j) {
    const auto i = static_cast<std::size_t>(j);
    double best = 0;
    for (const WheelBet& bet : bets) {
      for (std::int64_t s = 1; s <= most_stake(grid, bet, j); ++s) {
        best = std::max(best, after_round(value, grid.target, bet, j, s));
      }
    }
    // Stakes rise within a bet, so its first match is its smallest. The strict comparison leaves
    // an equal stake with the earlier bet: stakes 4, 4, 3 give the third bet. States with no
    // covered stake keep 0 and -1.
    for (std::size_t k = 0; k < bets.size(); ++k) {
      for (std::int64_t s = 1; s <= most_stake(grid, bets[k], j); ++s) {
        const bool smaller = answer.stake[i] == 0 || s < answer.stake[i];
        if (smaller && after_round(value, grid.target, bets[k], j, s) >= best - 1e-12) {
          answer.stake[i] = s;
          answer.bet[i] = static_cast<int>(k);
          break;
        }
      }
    }
  }
  return answer;
}

std::vector<double> reference_policy_chance(const CeilingGrid& grid, std::span<const WheelBet> bets,
                                            const std::vector<std::int64_t>& stake,
                                            const std::vector<int>& bet) {
  const auto n = static_cast<std::size_t>(grid.target + 1);
  std::vector<double> value(n, 0.0);
  value[n - 1] = 1.0;
  for (;;) {
    std::vector<double> next = value;
    double change = 0;
    for (std::int64_t j = 0; j < grid.target; ++j) {
      const auto i = static_cast<std::size_t>(j);
      // Must come before the lookup in bets, since such a state may hold bet -1. Its chance stays
      // 0.
      if (stake[i] == 0) continue;
      next[i] =
          after_round(value, grid.target, bets[static_cast<std::size_t>(bet[i])], j, stake[i]);
      change = std::max(change, std::abs(next[i] - value[i]));
    }
    value = next;
    if (change <= 1e-16) break;
  }
  return value;
}

}  // namespace orvanta::testing_reference
