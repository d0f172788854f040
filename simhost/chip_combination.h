// The fewest chips that make an amount exactly, as the embedded table
// answers find_best_combination.
//
// Amounts and chip values are whole cents. Taking the largest chip first is
// not always the fewest (chips 25, 10, 1 make 30 as 25 + 1 + 1 + 1 + 1 + 1,
// but 10 + 10 + 10 is three chips), so the answer comes from a small
// dynamic programme over the amount, after as many of the largest chip as
// every fewest combination must contain have been set aside (see the .cc).

#ifndef ORVANTA_SIMHOST_CHIP_COMBINATION_H_
#define ORVANTA_SIMHOST_CHIP_COMBINATION_H_

#include <vector>

namespace orvanta::simhost {

struct CentsCount {
  long long chip_cents;
  long long count;

  friend bool operator==(const CentsCount&, const CentsCount&) = default;
};

// The fewest chips of the given values (cents, each above zero, in any order,
// repeats allowed) that sum to `amount_cents` exactly: one entry per chip
// value used, largest value first, every count above zero. Empty when the
// amount is zero or negative or no combination makes it. Among several
// fewest combinations the same one is always taken, leaning to larger chips.
// Throws std::invalid_argument for a chip value of zero or less, for more
// than 255 chip values, and for chip values so far apart that the programme
// would not fit in memory.
std::vector<CentsCount> fewest_chips(const std::vector<long long>& chip_cents,
                                     long long amount_cents);

}  // namespace orvanta::simhost

#endif  // ORVANTA_SIMHOST_CHIP_COMBINATION_H_
