// The street rules on any doubles, NaN and infinities included: no
// undefined behaviour, and find_two_smallest_with_indices gives the first
// two positions of a stable sort (or refuses NaN). Every 8 input bytes are
// one double; the first byte also picks a street history of small values.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <stdexcept>
#include <vector>

#include "strategy/rules/streets.h"

namespace {

void check_two_smallest(const std::vector<double>& numbers) {
  const bool has_nan =
      std::any_of(numbers.begin(), numbers.end(), [](double x) { return std::isnan(x); });
  try {
    const auto answer = orvanta::find_two_smallest_with_indices(numbers);
    if (numbers.size() < 2 || has_nan) std::abort();
    std::vector<std::size_t> sorted(numbers.size());
    std::iota(sorted.begin(), sorted.end(), std::size_t{0});
    std::stable_sort(sorted.begin(), sorted.end(),
                     [&](std::size_t a, std::size_t b) { return numbers[a] < numbers[b]; });
    if (answer.first != sorted[0] || answer.second != sorted[1]) std::abort();
  } catch (const std::invalid_argument&) {
    if (numbers.size() >= 2 && !has_nan) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<double> numbers(size / sizeof(double));
  if (!numbers.empty()) std::memcpy(numbers.data(), data, numbers.size() * sizeof(double));

  for (const double result : numbers) {
    try {
      const orvanta::Street street = orvanta::find_street(result);
      if (result >= 1 && result <= 36 && result == std::trunc(result) &&
          street != (static_cast<int>(result) - 1) / 3) {
        std::abort();
      }
    } catch (const std::invalid_argument&) {
      if (std::isfinite(result)) std::abort();
    } catch (const std::overflow_error&) {
      if (std::fabs(result) < 6e9) std::abort();  // its street fits an int
    }
  }
  check_two_smallest(numbers);
  try {
    const auto [first, second] = orvanta::Least_Hit_Streets(numbers);
    if (first < 0 || first >= orvanta::kStreetCount || second < 0 ||
        second >= orvanta::kStreetCount || first == second) {
      std::abort();
    }
  } catch (const std::out_of_range&) {
    if (numbers.size() >= orvanta::kLeastHitWindow) std::abort();
  }

  std::vector<orvanta::Street> history;
  for (std::size_t i = 0; i < size; ++i) history.push_back(static_cast<int>(data[i] % 14) - 1);
  const std::vector<orvanta::Street> last_two = orvanta::last_two_streets_hit(history);
  if (last_two.size() > 2 || (last_two.size() == 2 && last_two[0] == last_two[1]) ||
      std::count(last_two.begin(), last_two.end(), orvanta::kNoStreet) != 0) {
    std::abort();
  }
  return 0;
}
