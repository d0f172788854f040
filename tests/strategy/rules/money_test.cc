// round2 and round_up against worked values, and round2 against an
// independent correctly rounded decimal conversion over a million values.

#include "strategy/rules/money.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

namespace orvanta {
namespace {

// The reference: a correctly rounded conversion to two decimals (exact
// value, ties to even) and a correctly rounded read-back.
double reference_round2(double x) {
  char text[400];
  const auto end = std::to_chars(text, text + sizeof text, x, std::chars_format::fixed, 2).ptr;
  double back = 0;
  std::from_chars(text, end, back);
  return back;
}

std::string show(double x) {
  char text[64];
  return std::string(text, std::to_chars(text, text + sizeof text, x).ptr);
}

TEST(Round2, WorkedValues) {
  struct Case {
    double input;
    double expected;
  };
  constexpr Case kCases[] = {
      {2.675, 2.67},  // stored just below the tie
      {0.125, 0.12},  // exact tie, to the even hundredth
      {0.375, 0.38},  // exact tie, to the even hundredth
      {1.005, 1.0},   // stored just below the tie
      {0.14 * 100 / 2 / 100, 0.07},
      {-2.675, -2.67},
      {-0.125, -0.12},
      {99.995, 100.0},  // stored just above the tie
      {-0.001, -0.0},   // keeps the sign of zero
      {12.0 * 3.0 / 10, 3.6},
      {0.1 + 0.2, 0.3},
      {0.0, 0.0},
      {1e15 + 0.5, 1e15 + 0.5},  // spaced wider than a hundredth: unchanged
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(show(c.input));
    EXPECT_EQ(round2(c.input), c.expected);
    EXPECT_EQ(round2(c.input), reference_round2(c.input));
  }
}

TEST(Round2, NonFiniteValuesPassThrough) {
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(round2(inf), inf);
  EXPECT_EQ(round2(-inf), -inf);
  EXPECT_TRUE(std::isnan(round2(std::numeric_limits<double>::quiet_NaN())));
}

// Compares bit patterns, so that -0.0 and 0.0 count as different.
void expect_same_as_reference(double x) {
  const double got = round2(x);
  const double want = reference_round2(x);
  if (std::bit_cast<std::uint64_t>(got) != std::bit_cast<std::uint64_t>(want)) {
    ADD_FAILURE() << "round2(" << show(x) << ") = " << show(got) << ", want " << show(want);
  }
}

TEST(Round2, MatchesCorrectlyRoundedConversion) {
  std::mt19937_64 random(20261222);
  std::uniform_int_distribution<std::int64_t> cents(-10'000'000'000, 10'000'000'000);
  std::uniform_int_distribution<int> ulps(-3, 3);
  // Values at and around the ties (thousandths ending in 5) and around
  // whole hundredths, nudged a few units in the last place either way.
  for (int i = 0; i < 400'000; ++i) {
    const double tie = (static_cast<double>(cents(random)) * 10 + 5) / 1000;
    double x = tie;
    for (int step = ulps(random); step != 0; step += step > 0 ? -1 : 1) {
      x = std::nextafter(x, step > 0 ? HUGE_VAL : -HUGE_VAL);
    }
    expect_same_as_reference(x);
    expect_same_as_reference(tie);
  }
  // Exact binary ties: odd multiples of 1/8 and 1/32 sit exactly half-way.
  for (std::int64_t k = -50'000; k < 50'000; ++k) {
    expect_same_as_reference((2 * static_cast<double>(k) + 1) / 8);
    expect_same_as_reference((2 * static_cast<double>(k) + 1) / 8 + 1e9 * static_cast<double>(k));
  }
  // Any bit pattern of a finite double: every scale, large ones included.
  std::uniform_int_distribution<std::uint64_t> bits;
  for (int i = 0; i < 300'000; ++i) {
    const double x = std::bit_cast<double>(bits(random));
    if (std::isfinite(x)) expect_same_as_reference(x);
  }
  // Magnitudes around 2^44 to 2^47, where the product by 100 loses bits.
  std::uniform_real_distribution<double> large(0x1p43, 0x1p47);
  for (int i = 0; i < 200'000; ++i) {
    const double x = large(random);
    expect_same_as_reference(x);
    expect_same_as_reference(-x);
    expect_same_as_reference(std::round(x * 256) / 256 + 1.0 / 512);
  }
}

TEST(RoundUp, IsTheCeiling) {
  EXPECT_EQ(round_up(7.000000000000001), 8);
  EXPECT_EQ(round_up(7.0), 7);
  EXPECT_EQ(round_up(-0.5), -0.0);
  EXPECT_EQ(round_up(0.14 * 100 / 2), 8);
}

}  // namespace
}  // namespace orvanta
