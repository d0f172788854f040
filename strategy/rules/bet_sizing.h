// Bet sizing and progression: the strategy's money rule.
//
// find_bet_amount gives the total stake of one spin, spread evenly over ten
// streets. A series starts at one base unit per street (Level 1); from Level
// 2 the stake is prog base units per street, doubling with every further
// level. In the "Conservative" mode a series that is close to winning back
// its deficit stakes only what wins it back.
//
// Every step is computed in double precision in the order the rule gives
// it, and the amount is rounded with round2 (money.h).

#ifndef ORVANTA_STRATEGY_RULES_BET_SIZING_H_
#define ORVANTA_STRATEGY_RULES_BET_SIZING_H_

#include <string_view>

namespace orvanta {

inline constexpr std::string_view kAgressive = "Agressive";
inline constexpr std::string_view kConservative = "Conservative";

// The total stake of a spin, rounded to two decimals.
//   Level 1:        10 * base_unit, whatever the mode.
//   "Agressive":    ((10 * prog) * base_unit) * 2^(Level - 2).
//   "Conservative": the "Agressive" amount while the deficit
//                   initial_balance_1 - balance is above the gain of a won
//                   spin at that amount, else ten times half the deficit
//                   rounded up to a hundredth (base units below 0.1) or to a
//                   tenth.
// Throws std::invalid_argument for any other mode at a Level other than 1.
double find_bet_amount(double Level, double prog, double base_unit, std::string_view mode,
                       double balance, double initial_balance_1);

// `base_unit` itself, when it is finite and above zero. Otherwise throws
// std::invalid_argument: every stake is a multiple of it, so a run with a
// zero stake would never end, and a negative or infinite one makes no sense.
double checked_base_unit(double base_unit);

struct PowerAndRemainder {
  long long exponent;
  double remainder;
};

// The largest exponent with base^exponent <= n (0 when n < 1) and
// n - base^exponent. Throws std::invalid_argument("Number must be
// non-negative and base must be greater than 1.") when n < 0 or base <= 1.
PowerAndRemainder power_and_remainder(double n, double base = 2);

}  // namespace orvanta

#endif  // ORVANTA_STRATEGY_RULES_BET_SIZING_H_
