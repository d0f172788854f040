// The amounts of a run (base unit, start balance, goal, loss limit) that the
// tests of the simulated rule, its exact odds and its parallel lanes play
// again and again, written once. Each test picks the ones it plays by name
// and keeps the amounts only it plays in its own table.

#ifndef ORVANTA_TESTS_FAKES_INTERESTING_AMOUNTS_H_
#define ORVANTA_TESTS_FAKES_INTERESTING_AMOUNTS_H_

namespace orvanta::fakes {

struct RunAmounts {
  double base_unit, initial_balance, goal, max_loss;
};

// A run of tenths: the amounts of the worked examples.
inline constexpr RunAmounts kTenthsRun{0.1, 100, 10, 50};
// The same, ten times larger apart from the base unit.
inline constexpr RunAmounts kTenthsRunTenfold{0.1, 1000, 100, 500};
// Whole units and halves: a short climb to the goal.
inline constexpr RunAmounts kUnitsRun{1, 100, 3, 50};
inline constexpr RunAmounts kHalvesRun{0.5, 50, 3, 20};
// A base unit of hundredths of a cent.
inline constexpr RunAmounts kHundredthsOfACentRun{0.0001, 10, 1, 5};
// Odd cents and a half cent: doubles a hair off their cent.
inline constexpr RunAmounts kOddCentsRun{0.03, 12.345, 0.5, 7.777};
inline constexpr RunAmounts kSevenCentsRun{0.07, 20, 5, 19.99};
// Large units, and a loss limit of the whole balance.
inline constexpr RunAmounts kLargeUnitsRun{2.5, 500, 40, 500};
// Beyond whole-cent counting: the rounding of every debit.
inline constexpr RunAmounts kBeyondWholeCentsRun{1e6, 2e9, 1e8, 1e9};
// Runs that end before their first spin: the goal met, and a loss limit
// below the first stake.
inline constexpr RunAmounts kGoalAlreadyMet{1, 100, 0, 50};
inline constexpr RunAmounts kLossLimitBelowTheFirstStake{1, 100, 5, 9.99};

// Base units of the runs chosen to land exactly on their thresholds' cents:
// below a cent, odd cents, tenths and whole units.
inline constexpr double kThresholdBaseUnits[] = {0.001, 0.0004, 0.01, 0.03, 0.07, 0.1, 0.3, 1, 2.5};

}  // namespace orvanta::fakes

#endif  // ORVANTA_TESTS_FAKES_INTERESTING_AMOUNTS_H_
