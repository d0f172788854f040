// A table that offers a fixed list of chip values and counts how often it
// was asked.

#ifndef ORVANTA_TESTS_FAKES_FIXED_CHIPS_H_
#define ORVANTA_TESTS_FAKES_FIXED_CHIPS_H_

#include <utility>
#include <vector>

#include "strategy/estimation/optimal_base_unit.h"

namespace orvanta::test_support {

class FixedChips final : public ChipValues {
 public:
  explicit FixedChips(std::vector<double> chips) : chips_(std::move(chips)) {}
  std::vector<double> get_base_units() override {
    ++calls;
    return chips_;
  }
  int calls = 0;

 private:
  std::vector<double> chips_;
};

}  // namespace orvanta::test_support

#endif  // ORVANTA_TESTS_FAKES_FIXED_CHIPS_H_
