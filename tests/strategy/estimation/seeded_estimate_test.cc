// A seeded estimate is the same on every platform and standard library: the
// figures below were worked out once with the Linux build (the orvanta
// command with --seed) and must come out unchanged elsewhere, Windows
// included.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "strategy/estimation/success_percentage.h"
#include "wheel/wheel.h"

namespace orvanta {
namespace {

TEST(SeededEstimate, TheWheelDrawsTheSamePockets) {
  wheel::SeededWheel wheel(1);
  constexpr std::array<int, 12> kPockets = {30, 27, 3, 27, 6, 21, 36, 19, 3, 4, 34, 12};
  for (const int pocket : kPockets) EXPECT_EQ(wheel.pocket(), pocket);
}

TEST(SeededEstimate, PercentagesMatchTheFiguresFixedOnLinux) {
  struct Case {
    std::uint64_t seed;
    double base_unit, initial_balance, goal, max_loss;
    double percentage;
  };
  constexpr Case kCases[] = {
      {1, 0.1, 100, 10, 50, 63.22},
      {2, 1, 100, 5, 50, 81.49},
      {3, 0.5, 50, 3, 20, 81.61},
      {2026, 0.2, 200, 20, 100, 63.34},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.seed);
    wheel::SeededWheel wheel(c.seed);
    EXPECT_EQ(success_percentage(wheel, c.base_unit, c.initial_balance, c.goal, c.max_loss),
              c.percentage);
  }
}

}  // namespace
}  // namespace orvanta
