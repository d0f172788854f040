// Street tracking: the twelve streets of the layout (the rows of three
// numbers) and the functions that map spin results to streets and pick
// streets out of a history.
//
// A spin result is a pocket from 0 to 36, 0 being the single zero. Street k
// (0 to 11) holds the numbers 3k + 1 to 3k + 3; kNoStreet (-1) is the street
// of the result 0. Results are taken as doubles because the host may hand
// over a real with a whole value, which counts as that whole number.
//
// All functions are pure.

#ifndef ORVANTA_STRATEGY_RULES_STREETS_H_
#define ORVANTA_STRATEGY_RULES_STREETS_H_

#include <cstddef>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace orvanta {

using Street = int;

inline constexpr Street kNoStreet = -1;
inline constexpr int kStreetCount = 12;

// Number of leading results that Least_Hit_Streets counts.
inline constexpr std::size_t kLeastHitWindow = 13;

// The street of a spin result: kNoStreet for 0, else (result - 1) / 3 for
// the whole numbers 1 to 36. Other values follow the same arithmetic (a
// multiple of 3 maps to result / 3 - 1 truncated, anything else to
// result / 3 rounded down). REQUIRES: result is finite; NaN or an infinity
// throws std::invalid_argument.
Street find_street(double result);

// The same arithmetic for any finite real, however large its street: the
// street as a whole-valued double (the host's scripting language makes it a
// whole number of any size). NaN throws std::invalid_argument and an
// infinity std::overflow_error: neither has a whole number to round to.
double street_of_real(double result);

// The latest street of the history and the latest different street before
// it, skipping kNoStreet entries: zero, one or two streets, the latest first.
std::vector<Street> last_two_streets_hit(std::span<const Street> lst);

// Positions of the smallest and the next smallest value, ties going to the
// lower position: the first two positions of a stable ascending sort. Throws
// std::invalid_argument("List must contain at least two numbers") for fewer
// than two values, and std::invalid_argument naming the position for a value
// that is not equal to itself (NaN), which has no place in an order.
std::pair<std::size_t, std::size_t> find_two_smallest_with_indices(std::span<const double> numbers);

// The same over any totally ordered number type with < and ==, so that a
// host's numbers of any size and kind are compared exactly as the host
// compares them.
template <class Number>
std::pair<std::size_t, std::size_t> find_two_smallest_with_indices(
    std::span<const Number> numbers) {
  if (numbers.size() < 2) {
    throw std::invalid_argument("List must contain at least two numbers");
  }
  // One pass instead of a sort: each value is compared at most twice, and
  // the answer is that of the stable sort.
  std::size_t index1 = 0;
  std::size_t index2 = numbers.size();
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    if (!(numbers[i] == numbers[i])) {
      throw std::invalid_argument("find_two_smallest_with_indices: numbers[" + std::to_string(i) +
                                  "] is NaN, which has no place in an order");
    }
    if (i == 0) continue;
    if (numbers[i] < numbers[index1]) {
      index2 = index1;
      index1 = i;
    } else if (index2 == numbers.size() || numbers[i] < numbers[index2]) {
      index2 = i;
    }
  }
  return {index1, index2};
}

// The street hit least often among the first thirteen results and the next
// least hit one, ties going to the lower street. Results after the
// thirteenth are ignored; a 0 counts for no street. Throws std::out_of_range
// for fewer than thirteen results.
std::pair<Street, Street> Least_Hit_Streets(std::span<const double> results);

}  // namespace orvanta

#endif  // ORVANTA_STRATEGY_RULES_STREETS_H_
