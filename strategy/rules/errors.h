// Error types of the library, and every exception it throws.
//
// The library throws these and no others:
// - std::invalid_argument for a value it refuses (a scripting host sees a
//   ValueError); TypeMismatch, one of them, for a value of the wrong kind
//   altogether, such as a settings member that is neither a number nor a
//   text (a TypeError).
// - std::out_of_range for a position past the end of a sequence (an
//   IndexError).
// - std::filesystem::filesystem_error for file failures.
// - std::length_error for work beyond a limit: TooManyStates, one of them,
//   when an exact chain (the exact odds, the live chain, the chance from a
//   state, the ceiling, the odds within a number of rounds and the depth of
//   the losing runs) refuses a run with more states than it may visit, or
//   whose stakes cannot be worked out; a plain std::length_error when the session
//   totals would take more work or memory than they may.
// - std::overflow_error for an amount or a stake beyond what a double or
//   the bet rule can hold (find_bet_amount, find_street, the settings'
//   whole numbers, the streets of a bet).
// - std::runtime_error for surroundings that the work cannot go on in: no
//   APPDATA to find the settings file by, a live table whose settlement
//   breaks the checks of a live run.
// - std::logic_error for a fault of the library itself, never for an input:
//   a chain whose states break what it relies on.
// - std::bad_alloc when memory runs out.

#ifndef ORVANTA_STRATEGY_RULES_ERRORS_H_
#define ORVANTA_STRATEGY_RULES_ERRORS_H_

#include <cmath>
#include <stdexcept>
#include <string>
#include <string_view>

namespace orvanta {

class TypeMismatch : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

// An exact chain's refusal of a run beyond its state limit: what() names
// the limit and what would fit.
class TooManyStates : public std::length_error {
 public:
  using std::length_error::length_error;
};

// Refuses an amount that is NaN, which no comparison of the money rule
// could judge: std::invalid_argument "<name> must be a number, not NaN".
inline void refuse_nan(std::string_view name, double value) {
  if (std::isnan(value))
    throw std::invalid_argument(std::string(name) + " must be a number, not NaN");
}

}  // namespace orvanta

#endif  // ORVANTA_STRATEGY_RULES_ERRORS_H_
