// The embedded wheel: fair, reproducible across platforms, and the scripted
// spins that replay given pockets.

#include "wheel/wheel.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace orvanta::wheel {
namespace {

TEST(Xoshiro256pp, MatchesThePublishedGenerator) {
  // splitmix64(0) seeds, then the first outputs of xoshiro256++ 1.0, worked
  // out once from the reference C code.
  Xoshiro256pp generator(0);
  const std::array<std::uint64_t, 3> expected = {0x53175d61490b23dfULL, 0x61da6f3dc380d507ULL,
                                                 0x5c0fdf91ec9a7bfcULL};
  for (const auto value : expected) EXPECT_EQ(generator.next(), value);
}

TEST(SeededWheel, TheSameSeedGivesTheSameSpins) {
  SeededWheel first(42);
  SeededWheel second(42);
  SeededWheel other(43);
  int differences = 0;
  for (int i = 0; i < 1000; ++i) {
    const int pocket = first.pocket();
    EXPECT_EQ(pocket, second.pocket());
    if (pocket != other.pocket()) ++differences;
  }
  EXPECT_GT(differences, 900);
}

TEST(SeededWheel, EveryPocketIsEquallyLikely) {
  SeededWheel wheel(7);
  constexpr int kDraws = 37 * 20000;
  std::array<int, kPockets> counts{};
  for (int i = 0; i < kDraws; ++i) {
    const int pocket = wheel.pocket();
    ASSERT_GE(pocket, 0);
    ASSERT_LT(pocket, kPockets);
    ++counts[static_cast<std::size_t>(pocket)];
  }
  double chi_square = 0;
  for (const int count : counts) chi_square += (count - 20000.0) * (count - 20000.0) / 20000.0;
  // 36 degrees of freedom: above 67.0 happens by chance once in a thousand.
  EXPECT_LT(chi_square, 67.0);
}

TEST(Xoshiro256pp, BoundedDrawsStayBelowTheBound) {
  Xoshiro256pp generator(1);
  for (const std::uint64_t bound : {1ULL, 2ULL, 3ULL, 37ULL, (1ULL << 63) + 1, ~0ULL}) {
    for (int i = 0; i < 1000; ++i) ASSERT_LT(generator.below(bound), bound);
  }
}

TEST(ScriptedSpins, ReplaysThenRefuses) {
  ScriptedSpins spins({0, 20, 5});
  EXPECT_EQ(spins.spin_wheel(), 0);
  EXPECT_EQ(spins.spin_wheel(), 20);
  EXPECT_EQ(spins.spin_wheel(), 5);
  EXPECT_EQ(spins.spins_drawn(), 3u);
  EXPECT_THROW(spins.spin_wheel(), std::out_of_range);
}

}  // namespace
}  // namespace orvanta::wheel
