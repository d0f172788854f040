// Error types of the library beyond the standard ones.
//
// The library throws standard exception types: std::invalid_argument for a
// value it refuses (a scripting host sees a ValueError), std::out_of_range
// for a position past the end of a sequence (an IndexError), and
// std::filesystem::filesystem_error for file failures. TypeMismatch is the
// one addition: a value of the wrong kind altogether, such as a settings
// member that is neither a number nor a text (a TypeError).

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

// Refuses an amount that is NaN, which no comparison of the money rule
// could judge: std::invalid_argument "<name> must be a number, not NaN".
inline void refuse_nan(std::string_view name, double value) {
  if (std::isnan(value))
    throw std::invalid_argument(std::string(name) + " must be a number, not NaN");
}

}  // namespace orvanta

#endif  // ORVANTA_STRATEGY_RULES_ERRORS_H_
