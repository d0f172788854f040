/*
 * Turns spin results into street numbers and picks streets out of histories. find_street refuses
 * results that are not finite, takes the whole-valued double that street_of_real computes and
 * narrows it to Street under a range check. The history functions only read the spans they are
 * given, and nothing is kept between calls.
 */
#include "strategy/rules/streets.h"

#include <array>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

#include "strategy/rules/number_text.h"

namespace orvanta {

namespace {

// The remainder of a floored division, as the host's scripting language
// defines it: the sign follows the divisor.
double floored_mod(double value, double divisor) {
  double rest = std::fmod(value, divisor);
  // fmod takes the sign of value: -4 by 3 leaves -1, which becomes 2 here.
  if (rest != 0 && ((rest < 0) != (divisor < 0))) rest += divisor;
  return rest;
}

// `value` is the street of `result`, whole and finite.
Street to_street(double value, double result) {
  // The range is tested before the cast because converting a double that int cannot hold is
  // undefined behaviour.
  if (!(value >= std::numeric_limits<Street>::min() &&
        value <= std::numeric_limits<Street>::max())) {
    throw std::overflow_error("find_street: the street of the result " + shortest_text(result) +
                              " is too large to count");
  }
  return static_cast<Street>(value);
}

}  // namespace

Street find_street(double result) {
  if (!std::isfinite(result)) {
    throw std::invalid_argument("spin result is not a finite number");
  }
  return to_street(street_of_real(result), result);
}

double street_of_real(double result) {
  if (std::isnan(result)) throw std::invalid_argument("cannot convert float NaN to integer");
  if (std::isinf(result)) throw std::overflow_error("cannot convert float infinity to integer");
  if (result == 0) return kNoStreet;
  // A multiple of 3 is the last number of its street, so plain division would land one too high: 6
  // gives 6 / 3 - 1 = 1, the street that 4 and 5 reach by rounding down.
  if (floored_mod(result, 3) == 0) return std::trunc(result / 3 - 1);
  return std::floor(result / 3);
}

std::vector<Street> last_two_streets_hit(std::span<const Street> lst) {
  std::vector<Street> last_two;
  for (auto it = lst.rbegin(); it != lst.rend(); ++it) {
    if (*it == kNoStreet) continue;
    if (last_two.size() == 2) break;
    // At most one street is held at this point, so comparing with back() is enough: the history 5,
    // 7, -1, 7 gives 7, then 5.
    if (last_two.empty() || *it != last_two.back()) last_two.push_back(*it);
  }
  return last_two;
}

std::pair<std::size_t, std::size_t> find_two_smallest_with_indices(
    std::span<const double> numbers) {
  return find_two_smallest_with_indices<double>(numbers);
}

std::pair<Street, Street> Least_Hit_Streets(std::span<const double> results) {
  if (results.size() < kLeastHitWindow) {
    throw std::out_of_range("Least_Hit_Streets needs at least " + std::to_string(kLeastHitWindow) +
                            " results, got " + std::to_string(results.size()));
  }
  std::array<double, kStreetCount> streets_hit{};
  for (int street = 0; street < kStreetCount; ++street) {
    const double first = 3.0 * street + 1;
    for (std::size_t j = 0; j < kLeastHitWindow; ++j) {
      const double result = results[j];
      // Street 0 covers 1 to 3 and street 11 covers 34 to 36; a fraction such as 1.5 equals none
      // of them and is not counted.
      if (result == first || result == first + 1 || result == first + 2) {
        streets_hit[static_cast<std::size_t>(street)] += 1;
      }
    }
  }
  // The index in the array is the street number, so the positions found are the answer. Streets
  // never hit hold 0 and win over the others.
  const auto [index1, index2] = find_two_smallest_with_indices(streets_hit);
  return {static_cast<Street>(index1), static_cast<Street>(index2)};
}

}  // namespace orvanta
