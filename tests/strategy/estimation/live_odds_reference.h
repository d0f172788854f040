// The live rule's exact odds as first written: a walk of each series over
// ordered maps, one series after the other on one thread. Slow, and plain
// enough to read against the rule; the tests hold the library's chain
// against it.

#ifndef ORVANTA_TESTS_STRATEGY_ESTIMATION_LIVE_ODDS_REFERENCE_H_
#define ORVANTA_TESTS_STRATEGY_ESTIMATION_LIVE_ODDS_REFERENCE_H_

#include <cstdint>

#include "strategy/estimation/live_odds.h"

namespace orvanta::testing_reference {

LiveOdds reference_live_odds(const LiveMoneyRule& rule,
                             std::uint64_t max_states = kDefaultLiveMaxStates);

}  // namespace orvanta::testing_reference

#endif  // ORVANTA_TESTS_STRATEGY_ESTIMATION_LIVE_ODDS_REFERENCE_H_
