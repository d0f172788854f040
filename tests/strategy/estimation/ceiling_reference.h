// The ceiling as a plain dynamic programme: value iteration over every
// state from nothing, every stake from one unit to what the balance covers
// and the limit allows (overshooting stakes included), no windows, no
// policy iteration. Slow and plain enough to read against the definition;
// the tests hold the library's ceiling against it on small grids.

#ifndef ORVANTA_TESTS_STRATEGY_ESTIMATION_CEILING_REFERENCE_H_
#define ORVANTA_TESTS_STRATEGY_ESTIMATION_CEILING_REFERENCE_H_

#include <cstdint>
#include <span>
#include <vector>

#include "strategy/estimation/ceiling.h"

namespace orvanta::testing_reference {

struct ReferenceCeiling {
  std::vector<double> chance;       // by state, 0 to target
  std::vector<std::int64_t> stake;  // the smallest within 1e-12 of the best
  std::vector<int> bet;             // its bet (first of equal stakes)
};

ReferenceCeiling reference_ceiling(const CeilingGrid& grid, std::span<const WheelBet> bets);

// What a policy (a stake in units and a bet at each state below the
// target; stake 0: no round) gives at each state, by plain iteration.
std::vector<double> reference_policy_chance(const CeilingGrid& grid, std::span<const WheelBet> bets,
                                            const std::vector<std::int64_t>& stake,
                                            const std::vector<int>& bet);

}  // namespace orvanta::testing_reference

#endif  // ORVANTA_TESTS_STRATEGY_ESTIMATION_CEILING_REFERENCE_H_
