#include "simhost/chip_combination.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <numeric>
#include <stdexcept>
#include <string>

namespace orvanta::simhost {

namespace {

// Largest amount, in units of the chips' common divisor, that the
// programme tabulates.
constexpr long long kMaxTable = 10'000'000;

// min(a * b, cap) for a, b >= 0, without overflow.
long long capped_product(long long a, long long b, long long cap) {
  if (a != 0 && b > cap / a) return cap;
  return std::min(a * b, cap);
}

}  // namespace

// Why setting the largest chip aside is safe. Let L be the largest chip
// value. In a fewest combination:
//  - no chip value c < L is used L / gcd(c, L) times or more, for that many
//    c-chips sum to a multiple of L and fewer L-chips would replace them;
//  - fewer than L chips other than L-chips are used, for among any L chips
//    some non-empty group sums to a multiple of L (prefix sums modulo L),
//    and fewer L-chips would replace that group.
// So the chips other than L-chips sum to at most `spare` (the smaller of the
// two bounds), and every fewest combination of an amount N holds at least
// ceil((N - spare) / L) L-chips. Only the rest, at most spare + L, needs the
// table.
std::vector<CentsCount> fewest_chips(const std::vector<long long>& chip_cents,
                                     long long amount_cents) {
  for (const long long chip : chip_cents) {
    if (chip <= 0) {
      throw std::invalid_argument("chip value of " + std::to_string(chip) +
                                  " cents: chips must be worth more than nothing");
    }
  }
  if (chip_cents.size() > 255) {
    throw std::invalid_argument("more than 255 chip values to combine");
  }
  if (amount_cents <= 0 || chip_cents.empty()) return {};

  std::vector<long long> chips = chip_cents;
  std::sort(chips.begin(), chips.end());
  chips.erase(std::unique(chips.begin(), chips.end()), chips.end());
  long long divisor = 0;
  for (const long long chip : chips) divisor = std::gcd(divisor, chip);
  if (amount_cents % divisor != 0) return {};
  std::vector<long long> units;
  for (const long long chip : chips) units.push_back(chip / divisor);
  const long long amount = amount_cents / divisor;
  const long long largest = units.back();

  // Both bounds are capped at the amount: beyond it they set nothing aside.
  long long spare = 0;
  for (std::size_t i = 0; i + 1 < units.size(); ++i) {
    spare = std::min(amount, spare + capped_product(largest / std::gcd(units[i], largest) - 1,
                                                    units[i], amount));
  }
  if (units.size() >= 2) {
    spare = std::min(spare, capped_product(largest - 1, units[units.size() - 2], amount));
  }
  const long long set_aside = amount > spare ? (amount - spare + largest - 1) / largest : 0;
  const long long rest = amount - set_aside * largest;
  if (rest > kMaxTable) {
    throw std::invalid_argument("chip values too far apart to combine " +
                                std::to_string(amount_cents) + " cents");
  }

  // fewest[v]: fewest chips that make v units; last[v]: the chip taken last.
  constexpr std::int32_t kNone = std::numeric_limits<std::int32_t>::max();
  const auto size = static_cast<std::size_t>(rest) + 1;
  std::vector<std::int32_t> fewest(size, kNone);
  std::vector<std::uint8_t> last(size, 0);
  fewest[0] = 0;
  for (std::size_t v = 1; v < size; ++v) {
    // Larger chips first, and only a strictly better count replaces one:
    // ties keep the larger chip.
    for (std::size_t k = units.size(); k-- > 0;) {
      const auto unit = static_cast<std::size_t>(units[k]);
      if (unit > v || fewest[v - unit] == kNone) continue;
      if (fewest[v - unit] + 1 < fewest[v]) {
        fewest[v] = fewest[v - unit] + 1;
        last[v] = static_cast<std::uint8_t>(k);
      }
    }
  }
  if (fewest[size - 1] == kNone) return {};

  std::vector<long long> counts(units.size(), 0);
  counts.back() = set_aside;
  for (std::size_t v = size - 1; v > 0; v -= static_cast<std::size_t>(units[last[v]])) {
    ++counts[last[v]];
  }
  std::vector<CentsCount> combination;
  for (std::size_t k = units.size(); k-- > 0;) {
    if (counts[k] > 0) combination.push_back({chips[k], counts[k]});
  }
  return combination;
}

}  // namespace orvanta::simhost
