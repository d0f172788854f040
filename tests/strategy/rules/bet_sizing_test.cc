// The money rule against its worked tables.

#include "strategy/rules/bet_sizing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>

namespace orvanta {
namespace {

TEST(FindBetAmount, WorkedValues) {
  struct Case {
    double Level;
    double prog;
    double base_unit;
    const char* mode;
    double balance;
    double initial_balance_1;
    double expected;
  };
  constexpr Case kCases[] = {
      {1, 3, 0.2, "Agressive", 50, 100, 2.0},
      {1, 3, 0.2, "Conservative", 50, 100, 2.0},
      {1, 3, 0.2, "neither mode", 50, 100, 2.0},  // the mode is not looked at on level 1
      {2, 3, 0.2, "Agressive", 50, 100, 6.0},
      {4, 3, 0.2, "Agressive", 50, 100, 24.0},
      {5, 2, 0.1, "Agressive", 0, 0, 16.0},
      {5, 2, 0.1, "Conservative", 90, 100, 16.0},
      {5, 2, 0.1, "Conservative", 97.5, 100, 13.0},
      {3, 2, 0.5, "Conservative", 97, 100, 15.0},
      {2, 2, 1, "Conservative", 96, 100, 20.0},     // deficit equal to the threshold recovers
      {2, 2, 1, "Conservative", 95.99, 100, 20.0},  // a hundredth above: not 21
      {2, 2, 0.05, "Conservative", 99.83, 100, 0.9},
      {2, 3, 0.05, "Conservative", 99.86, 100, 0.8},  // 0.14 * 100 / 2 lies above 7
      {2, 2, 0.1, "Conservative", 99.86, 100, 1.0},   // 0.1 counts in tenths
      {2, 2, 0.09, "Conservative", 99.85, 100, 0.8},  // below 0.1 in hundredths
      {2, 2, 1, "Conservative", 100, 100, 0.0},       // no deficit
      {2, 2, 1, "Conservative", 101, 100, -5.0},      // above the reference
      {0, 3, 1, "Agressive", 0, 0, 7.5},              // level 0: a quarter of level 2
      {1.0, 3, 0.3, "Agressive", 0, 0, 3.0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE("Level " + std::to_string(c.Level) + " prog " + std::to_string(c.prog) + " base " +
                 std::to_string(c.base_unit) + " " + c.mode + " balance " +
                 std::to_string(c.balance));
    EXPECT_EQ(find_bet_amount(c.Level, c.prog, c.base_unit, c.mode, c.balance, c.initial_balance_1),
              c.expected);
  }
}

TEST(FindBetAmount, UnknownModeFailsAboveLevelOne) {
  for (const char* mode : {"agressive", "Aggressive", "CONSERVATIVE", ""}) {
    SCOPED_TRACE(mode);
    EXPECT_THROW(find_bet_amount(2, 3, 0.1, mode, 90, 100), std::invalid_argument);
  }
}

TEST(FindBetAmount, ALevelWhoseFactorOverflowsIsRefused) {
  for (const double Level : {1026.0, 1e300, HUGE_VAL}) {
    SCOPED_TRACE(Level);
    EXPECT_THROW(find_bet_amount(Level, 3, 0.2, kAgressive, 0, 0), std::overflow_error);
  }
  EXPECT_EQ(find_bet_amount(-2000, 3, 0.2, kAgressive, 0, 0), 0.0);  // far below: no stake
}

TEST(FindBetAmount, ReadsTheSeriesArgumentsOnlyAfterTheFirstLevel) {
  struct Case {
    double Level;
    double base_unit;
    SeriesArguments series;
    int reads;
  };
  const Case kCases[] = {
      {1, 0.2, {3, "Agressive", 50, 100}, 0}, {1.0, 0.3, {3, "neither mode", 0, 0}, 0},
      {2, 0.2, {3, "Agressive", 50, 100}, 1}, {5, 0.1, {2, "Conservative", 97.5, 100}, 1},
      {0, 1, {3, "Agressive", 0, 0}, 1},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE("Level " + std::to_string(c.Level) + " mode " + c.series.mode);
    int reads = 0;
    const double amount = find_bet_amount(c.Level, c.base_unit, [&] {
      ++reads;
      return c.series;
    });
    EXPECT_EQ(reads, c.reads);
    EXPECT_EQ(amount, find_bet_amount(c.Level, c.series.prog, c.base_unit, c.series.mode,
                                      c.series.balance, c.series.initial_balance_1));
  }
}

// Wide enough that no square of the search overflows for a 64-bit n.
__extension__ typedef __int128 Wide;

TEST(WholePowerAndRemainder, IsExactBeyondTheRangeOfADouble) {
  using Whole = std::int64_t;
  struct Case {
    Whole n;
    Whole base;
    long long exponent;
    Whole remainder;
  };
  constexpr Whole kTwo60 = Whole{1} << 60;
  constexpr Whole kThree39 = 4052555153018976267;
  constexpr Case kCases[] = {
      {0, 2, 0, -1},
      {1, 2, 0, 0},
      {100, 2, 6, 36},
      {27, 3, 3, 0},
      {kTwo60 - 1, 2, 59, kTwo60 / 2 - 1},  // a double has it as 2^60: (60, -1)
      {kTwo60, 2, 60, 0},
      {std::numeric_limits<Whole>::max(), 2, 62, std::numeric_limits<Whole>::max() - kTwo60 * 4},
      {kThree39, 3, 39, 0},
      {kThree39 - 1, 3, 38, kThree39 - 1 - kThree39 / 3},
      {5, 10, 0, 4},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE("n " + std::to_string(c.n) + " base " + std::to_string(c.base));
    const auto [exponent, remainder] = whole_power_and_remainder(Wide{c.n}, Wide{c.base});
    EXPECT_EQ(exponent, c.exponent);
    EXPECT_EQ(static_cast<Whole>(remainder), c.remainder);
  }
}

TEST(WholePowerAndRemainder, AgreesWithTheRepeatedPowerOfTheRule) {
  for (long long base = 2; base <= 7; ++base) {
    for (long long n = 0; n <= 3000; ++n) {
      long long exponent = 0;
      long long power = 1;
      while (power * base <= n) {
        power *= base;
        ++exponent;
      }
      const auto answer = whole_power_and_remainder(n, base);
      ASSERT_EQ(answer.exponent, exponent) << "n " << n << " base " << base;
      ASSERT_EQ(answer.remainder, n - power) << "n " << n << " base " << base;
    }
  }
}

TEST(WholePowerAndRemainder, RefusesAsTheRuleDoes) {
  for (const auto& [n, base] : {std::pair{-1LL, 2LL}, {10LL, 1LL}, {10LL, 0LL}, {-5LL, -5LL}}) {
    SCOPED_TRACE("n " + std::to_string(n) + " base " + std::to_string(base));
    try {
      whole_power_and_remainder(n, base);
      ADD_FAILURE() << "no error";
    } catch (const std::invalid_argument& error) {
      EXPECT_STREQ(error.what(), "Number must be non-negative and base must be greater than 1.");
    }
  }
}

TEST(PowerAndRemainder, WorkedValues) {
  struct Case {
    double n;
    double base;
    long long exponent;
    double remainder;
  };
  constexpr Case kCases[] = {
      {0, 2, 0, -1},    {1, 2, 0, 0},  {2, 2, 1, 0},      {3, 2, 1, 1},
      {5, 2, 2, 1},     {10, 2, 3, 2}, {16, 2, 4, 0},     {100, 2, 6, 36},
      {2.5, 2, 1, 0.5}, {27, 3, 3, 0}, {0.5, 2, 0, -0.5},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE("n " + std::to_string(c.n) + " base " + std::to_string(c.base));
    const auto [exponent, remainder] = power_and_remainder(c.n, c.base);
    EXPECT_EQ(exponent, c.exponent);
    EXPECT_EQ(remainder, c.remainder);
  }
}

TEST(PowerAndRemainder, DefaultBaseIsTwo) { EXPECT_EQ(power_and_remainder(10).exponent, 3); }

TEST(PowerAndRemainder, RefusesNegativeNumbersAndSmallBases) {
  struct Case {
    double n;
    double base;
  };
  constexpr Case kCases[] = {{-1, 2}, {10, 1}, {10, 0.5}, {-0.01, 3}};
  for (const auto& c : kCases) {
    SCOPED_TRACE("n " + std::to_string(c.n) + " base " + std::to_string(c.base));
    try {
      power_and_remainder(c.n, c.base);
      ADD_FAILURE() << "no error";
    } catch (const std::invalid_argument& error) {
      EXPECT_STREQ(error.what(), "Number must be non-negative and base must be greater than 1.");
    }
  }
}

TEST(PowerAndRemainder, AnInfiniteNumberOverflowsInsteadOfLoopingForEver) {
  EXPECT_THROW(power_and_remainder(HUGE_VAL), std::overflow_error);
}

}  // namespace
}  // namespace orvanta
