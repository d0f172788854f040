// The money rule against its worked tables.

#include "strategy/rules/bet_sizing.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvanta {
namespace {

using ::testing::StrEq;
using ::testing::ThrowsMessage;

// Level 1 stakes ten base units. Above it the stake is 10 * base_unit * prog * 2^(Level - 2), so
// level 4 with prog 3 and 0.2 gives 24. Conservative stakes less once the deficit is at most twice
// that stake per street: at level 5 with 97.5 of 100, half of 2.5 is 1.25, rounded up to 1.3 per
// street, which is 13.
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
    // Exact equality: the amounts must be the very doubles written in the table.
    EXPECT_EQ(find_bet_amount(c.Level, c.prog, c.base_unit, c.mode, c.balance, c.initial_balance_1),
              c.expected);
  }
}

// The mode must match letter for letter, and the usual spelling "Aggressive" is not one of the
// two. Level 2 is used because level 1 accepts any mode.
TEST(FindBetAmount, UnknownModeFailsAboveLevelOne) {
  for (const char* mode : {"agressive", "Aggressive", "CONSERVATIVE", ""}) {
    SCOPED_TRACE(mode);
    EXPECT_THROW(find_bet_amount(2, 3, 0.1, mode, 90, 100), std::invalid_argument);
  }
}

// A deficit that is NaN or infinite has no whole number to round up to.
TEST(FindBetAmount, ARecoveryWithoutAWholeNumberToRoundUpToFails) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  for (const double base_unit : {0.1, 0.05}) {
    EXPECT_THROW(find_bet_amount(2, 3, base_unit, kConservative, kNaN, 100), std::invalid_argument);
    EXPECT_THROW(find_bet_amount(2, 3, base_unit, kConservative, HUGE_VAL, 100),
                 std::overflow_error);
    EXPECT_THROW(find_bet_amount(2, 3, base_unit, kConservative, 100, -HUGE_VAL),
                 std::overflow_error);
    // An infinite deficit above the threshold takes the full stake.
    EXPECT_EQ(find_bet_amount(2, 3, 0.1, kConservative, -HUGE_VAL, 100), 3.0);
  }
}

// The factor is 2^(Level - 2), and 1026 is the first whole level at which it leaves the range of a
// double, as 2^1024. It throws instead of returning an infinite stake.
TEST(FindBetAmount, ALevelWhoseFactorOverflowsIsRefused) {
  for (const double Level : {1026.0, 1e300, HUGE_VAL}) {
    SCOPED_TRACE(Level);
    EXPECT_THROW(find_bet_amount(Level, 3, 0.2, kAgressive, 0, 0), std::overflow_error);
  }
  // In the other direction 2^-2002 underflows to zero, which is no error.
  EXPECT_EQ(find_bet_amount(-2000, 3, 0.2, kAgressive, 0, 0), 0.0);  // far below: no stake
}

// This overload takes a callable for the arguments a first round has no use for. Level 1 must not
// call it, and any other level calls it once.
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
    // The callable counts its own calls, so a needless or repeated read shows even when the amount
    // is right.
    const double amount = find_bet_amount(c.Level, c.base_unit, [&] {
      ++reads;
      return c.series;
    });
    EXPECT_EQ(reads, c.reads);
    // The plain overload serves as the reference: reading late must not change the amount.
    EXPECT_EQ(amount, find_bet_amount(c.Level, c.series.prog, c.base_unit, c.series.mode,
                                      c.series.balance, c.series.initial_balance_1));
  }
}

// Wide enough that no square of the search overflows for a 64-bit n.
__extension__ typedef __int128 Wide;

// Finds the largest exponent with base^exponent <= n, and n less that power, in integers alone. A
// double has 53 bits, too few to tell 2^60 - 1 from 2^60.
TEST(WholePowerAndRemainder, IsExactBeyondTheRangeOfADouble) {
  using Whole = std::int64_t;
  struct Case {
    Whole n;
    Whole base;
    long long exponent;
    Whole remainder;
  };
  constexpr Whole kTwo60 = Whole{1} << 60;
  // The power 3^39, which still fits 64 bits. One less than it must fall back to exponent 38, with
  // 3^38 = kThree39 / 3 taken off.
  constexpr Whole kThree39 = 4052555153018976267;
  // For n = 0 no power fits, yet the exponent is 0 and the remainder 0 - 1 = -1. The largest
  // 64-bit value is 2^63 - 1, so its power is 2^62, or kTwo60 * 4.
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
    // The search runs in 128 bits; the remainders in the table fit 64 bits, so narrowing them for
    // the comparison loses nothing.
    const auto [exponent, remainder] = whole_power_and_remainder(Wide{c.n}, Wide{c.base});
    EXPECT_EQ(exponent, c.exponent);
    EXPECT_EQ(static_cast<Whole>(remainder), c.remainder);
  }
}

// Compares the search with plain repeated multiplication for every n up to 3000 and bases 2 to 7,
// which covers each power in that range and the numbers on either side of it.
TEST(WholePowerAndRemainder, AgreesWithTheRepeatedPowerOfTheRule) {
  for (long long base = 2; base <= 7; ++base) {
    for (long long n = 0; n <= 3000; ++n) {
      long long exponent = 0;
      long long power = 1;
      // Starting from power 1 and exponent 0 gives n = 0 the remainder -1, as in the table above.
      while (power * base <= n) {
        power *= base;
        ++exponent;
      }
      const auto answer = whole_power_and_remainder(n, base);
      // Asserted so that a wrong search stops at its first n and does not report thousands of
      // them.
      ASSERT_EQ(answer.exponent, exponent) << "n " << n << " base " << base;
      ASSERT_EQ(answer.remainder, n - power) << "n " << n << " base " << base;
    }
  }
}

// A negative n and a base of 1 or less share one exception and one message. The message is spelled
// out here, so a change to its wording fails the test.
TEST(WholePowerAndRemainder, RefusesAsTheRuleDoes) {
  for (const auto& [n, base] : {std::pair{-1LL, 2LL}, {10LL, 1LL}, {10LL, 0LL}, {-5LL, -5LL}}) {
    SCOPED_TRACE("n " + std::to_string(n) + " base " + std::to_string(base));
    EXPECT_THAT([&] { whole_power_and_remainder(n, base); },
                ThrowsMessage<std::invalid_argument>(
                    StrEq("Number must be non-negative and base must be greater than 1.")));
  }
}

// Here prog, mode and the balances each come from a callable of their own, and both the choice and
// the order of the reads are fixed. The mode comes first because it decides the rest.
TEST(FindBetAmount, ReadsOnlyTheArgumentsOfTheChosenBranch) {
  // Which of prog, mode and the balances each branch reads, in its order:
  // "m" mode, "p" prog, "b" the balances.
  struct Case {
    double Level;
    const char* mode;
    const char* reads;
  };
  // Conservative reads "mbp", the balances before prog, while Agressive leaves the balances alone.
  // An unknown mode throws right after it is read, so neither of the others is touched.
  constexpr Case kCases[] = {
      {1, "Agressive", ""},   {1, "Conservative", ""}, {1, "neither", ""},
      {2, "Agressive", "mp"}, {0, "Agressive", "mp"},  {5, "Conservative", "mbp"},
      {3, "other", "m"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE("Level " + std::to_string(c.Level) + " mode " + c.mode);
    std::string reads;
    // Each call appends to reads, so amount must run just once per case; both branches below do
    // so.
    const auto amount = [&] {
      return find_bet_amount(
          c.Level, 0.1,
          [&] {
            reads += 'p';
            return 2.0;
          },
          [&] {
            reads += 'm';
            return std::string(c.mode);
          },
          [&] {
            reads += 'b';
            return std::pair{97.5, 100.0};
          });
    };
    if (std::string_view(c.reads) == "m") {  // a mode of neither kind
      EXPECT_THROW(amount(), std::invalid_argument);
    } else {
      EXPECT_EQ(amount(), find_bet_amount(c.Level, 2, 0.1, c.mode, 97.5, 100));
    }
    EXPECT_EQ(reads, c.reads);
  }
}

// The same rule for doubles: 100 is 2^6 + 36 and 2.5 is 2 + 0.5. The exponent does not go below 0,
// so 0.5 gives 0.5 - 1 = -0.5 and not the power 2^-1.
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

// 2^3 = 8 fits into 10 and 2^4 = 16 does not.
TEST(PowerAndRemainder, DefaultBaseIsTwo) { EXPECT_EQ(power_and_remainder(10).exponent, 3); }

// A base of 1 or less has no power that grows past n, so a search by rising powers would have no
// end. The smallest step below zero counts as negative too.
TEST(PowerAndRemainder, RefusesNegativeNumbersAndSmallBases) {
  struct Case {
    double n;
    double base;
  };
  constexpr Case kCases[] = {{-1, 2}, {10, 1}, {10, 0.5}, {-0.01, 3}};
  for (const auto& c : kCases) {
    SCOPED_TRACE("n " + std::to_string(c.n) + " base " + std::to_string(c.base));
    EXPECT_THAT([&] { power_and_remainder(c.n, c.base); },
                ThrowsMessage<std::invalid_argument>(
                    StrEq("Number must be non-negative and base must be greater than 1.")));
  }
}

// Every finite power is below infinity, and an infinite one still compares as not above it, so
// only an explicit refusal ends the search.
TEST(PowerAndRemainder, AnInfiniteNumberOverflowsInsteadOfLoopingForEver) {
  EXPECT_THROW(power_and_remainder(HUGE_VAL), std::overflow_error);
}

// The rule as it is written: raise base to 1, 2, 3, ... until the power
// passes n. Its time grows with the exponent, so it is run only where that
// stays small.
PowerAndRemainder rules_loop(double n, double base) {
  if (n < 0 || base <= 1) throw std::invalid_argument(kPowerAndRemainderRefusal);
  long long exponent = 0;
  while (hosts_power(base, static_cast<double>(exponent + 1)) <= n) {
    if (std::isinf(hosts_power(base, static_cast<double>(exponent + 1)))) {
      throw std::overflow_error("the power overflows");
    }
    ++exponent;
  }
  return {exponent, n - hosts_power(base, static_cast<double>(exponent))};
}

std::string shown(double value) {
  char text[40];
  // Seventeen significant digits tell any two doubles apart, so neighbours made with nextafter
  // look different in a failure message.
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

// The same exponent and the same bits of the remainder (any NaN for a NaN).
void expect_as_the_loop(double n, double base) {
  SCOPED_TRACE("n " + shown(n) + " base " + shown(base));
  const PowerAndRemainder expected = rules_loop(n, base);
  const PowerAndRemainder answer = power_and_remainder(n, base);
  EXPECT_EQ(answer.exponent, expected.exponent);
  // A NaN is unequal even to itself and can carry different bits, so only its being a NaN is
  // compared.
  if (std::isnan(expected.remainder)) {
    EXPECT_TRUE(std::isnan(answer.remainder)) << shown(answer.remainder);
  } else {
    // Comparing bits also tells 0.0 from -0.0, which == does not.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(answer.remainder),
              std::bit_cast<std::uint64_t>(expected.remainder))
        << shown(answer.remainder) << " against " << shown(expected.remainder);
  }
}

TEST(RoundedPower, IsTheNearestDoubleOfTheExactPower) {
  // strtod rounds the decimal 1eK correctly: the nearest double of 10^K.
  for (int k = 0; k <= 308; ++k) {
    const std::string decimal = "1e" + std::to_string(k);
    EXPECT_EQ(rounded_power(10, k), std::strtod(decimal.c_str(), nullptr)) << decimal;
  }
  EXPECT_TRUE(std::isinf(rounded_power(10, 309)));
  EXPECT_EQ(rounded_power(2, 1023), 0x1p1023);
  EXPECT_TRUE(std::isinf(rounded_power(2, 1024)));
  EXPECT_EQ(rounded_power(3, 33), 5559060566555523.0);  // below 2^53: exact
  EXPECT_EQ(rounded_power(1.5, 0), 1);
  EXPECT_EQ(rounded_power(std::nan(""), 0), 1);
  EXPECT_TRUE(std::isnan(rounded_power(std::nan(""), 3)));
  EXPECT_TRUE(std::isinf(rounded_power(HUGE_VAL, 2)));
  // (1 + 2^-52)^(2^52) is e less e/2^53 or so, to a relative 2^-104.
  EXPECT_NEAR(rounded_power(1 + 0x1p-52, 0x1p52), std::exp(1.0), 4e-16);
  EXPECT_EQ(rounded_power(2, 0.5), std::pow(2, 0.5));
}

TEST(RoundedPower, IsTheNearestDoubleOfAWholePower) {
  // The powers of whole bases below 2^127 are exact in 128 bits, and the
  // conversion of one to a double rounds to the nearest: beyond 2^53 most
  // of them lie between doubles, where a pow that is one unit off shows.
  for (unsigned base = 3; base < 1000; base += 2) {
    Wide power = 1;
    for (int k = 1; power <= std::numeric_limits<Wide>::max() / base; ++k) {
      power *= base;
      ASSERT_EQ(rounded_power(base, k), static_cast<double>(power))
          << "base " << base << " exponent " << k;
    }
  }
  // A square rounded once is the nearest double of the exact square.
  std::mt19937_64 random(20270104);
  std::uniform_real_distribution<double> log_base(0, 300);
  for (int i = 0; i < 2000; ++i) {
    const double base = std::exp(log_base(random));
    ASSERT_EQ(rounded_power(base, 2), base * base) << shown(base);
  }
}

TEST(PowerAndRemainder, AgreesWithTheLoopOfTheRuleOnATableOfCases) {
  constexpr double kMax = std::numeric_limits<double>::max();
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  constexpr double kNumbers[] = {0,   5e-324, 1e-300, 0.5,  1,     1.5,   2.5,   3,    10,
                                 100, 1e6,    0x1p53, 1e15, 1e100, 1e300, 1e308, kMax, kNaN};
  constexpr double kBases[] = {1.5,  2,    3, 10, 1.01, 2.718281828459045, 1.0000001 + 1e-9,
                               1e10, 1e200};
  for (const double base : kBases) {
    std::vector<double> numbers(std::begin(kNumbers), std::end(kNumbers));
    // Either side of 1, of base and of powers of base along the way: where
    // a power rounds, the loop's answer may differ from the exact power's.
    for (const double exponent : {0.0, 1.0, 2.0, 7.0, 50.0, 200.0, 1000.0}) {
      const double power = hosts_power(base, exponent);
      if (!std::isfinite(power)) continue;
      numbers.insert(numbers.end(),
                     {std::nextafter(power, 0), power, std::nextafter(power, HUGE_VAL)});
    }
    for (const double n : numbers) {
      // The loop of a base near 1 runs for millions of steps per unit of
      // log(n): only small numbers there.
      if (base < 1.001 && n > 2) continue;
      expect_as_the_loop(n, base);
    }
  }
  expect_as_the_loop(5, kNaN);  // (0, 4): a NaN base passes no comparison
}

TEST(PowerAndRemainder, AgreesWithTheLoopOfTheRuleOnNumbersOfEveryMagnitude) {
  std::mt19937_64 random(20261225);
  std::uniform_real_distribution<double> log_base(std::log(1.05), std::log(30.0));
  std::uniform_real_distribution<double> log_n(-10, 709.7);
  for (int i = 0; i < 400; ++i) {
    const double base = std::exp(log_base(random));
    const double n = std::exp(log_n(random));
    expect_as_the_loop(n, base);
    // The loop's own power next to n, and the doubles either side of it.
    const long long exponent = power_and_remainder(n, base).exponent;
    const double power = hosts_power(base, static_cast<double>(exponent + 1));
    if (std::isfinite(power)) {
      expect_as_the_loop(std::nextafter(power, 0), base);
      expect_as_the_loop(power, base);
    }
  }
}

TEST(PowerAndRemainder, ABaseNearOneAndAHugeNumberAreAnsweredAtOnce) {
  // The rule's loop takes about 7e9 steps here: only the straddle of n by
  // the loop's powers, and that of no exponent just below, is checked.
  struct Case {
    double n;
    double base;
  };
  constexpr Case kCases[] = {{1e308, 1.0000001},
                             {1e308, 1 + 0x1p-40},
                             {1e300, 1 + 0x1p-52},
                             {1e308, 1.5},
                             {1e20, 1.0000001}};
  for (const auto& c : kCases) {
    SCOPED_TRACE("n " + shown(c.n) + " base " + shown(c.base));
    const auto [exponent, remainder] = power_and_remainder(c.n, c.base);
    const auto raised = [&](long long k) { return hosts_power(c.base, static_cast<double>(k)); };
    EXPECT_LE(raised(exponent), c.n);
    EXPECT_GT(raised(exponent + 1), c.n);
    for (long long k = std::max(0LL, exponent - 3000); k < exponent; ++k) {
      ASSERT_LE(raised(k), c.n) << "exponent " << k;
    }
    EXPECT_EQ(remainder, c.n - raised(exponent));
    EXPECT_NEAR(static_cast<double>(exponent), std::log(c.n) / std::log1p(c.base - 1),
                1 + 1e-9 * static_cast<double>(exponent));
  }
}

TEST(PowerAndRemainder, ANumberBetweenDoublesComparesAsItselfAndLeavesTheRestOfItsNearest) {
  // 2^54 - 1 lies between the doubles 2^54 - 2 and 2^54, nearer 2^54: the
  // power 2^54 is above it, and the rest is taken from 2^54.
  const double below = std::nextafter(0x1p54, 0);
  // With three arguments the number lies between the first two: the first is the double below it,
  // the second its nearest. Powers must not pass the number itself, so 2^54 is refused and 2^53
  // taken, leaving 2^54 - 2^53 = 2^53.
  const auto [exponent, remainder] = power_and_remainder(below, 0x1p54, 2);
  EXPECT_EQ(exponent, 53);
  EXPECT_EQ(remainder, 0x1p53);
  // The contrast: given the double 2^54 itself, the power 2^54 fits.
  EXPECT_EQ(power_and_remainder(0x1p54, 2).exponent, 54);
  // The rest is taken from the second argument: 0.75 - 1 = -0.25, where 0.5 would leave -0.5.
  EXPECT_EQ(power_and_remainder(0.5, 0.75, 2).remainder, -0.25);
}

// The refusal holds for a base close to 1 as for an infinite one, and without climbing through the
// powers first.
TEST(PowerAndRemainder, AnInfiniteNumberOverflowsForEveryBase) {
  for (const double base : {1.0000001, 1.5, 2.0, 10.0, HUGE_VAL}) {
    SCOPED_TRACE("base " + shown(base));
    EXPECT_THROW(power_and_remainder(HUGE_VAL, base), std::overflow_error);
  }
  // A NaN base is the exception: no comparison with its powers holds, so the exponent stays 0, the
  // power is 1 and infinity less 1 is returned instead of an error.
  EXPECT_TRUE(std::isinf(power_and_remainder(HUGE_VAL, std::nan("")).remainder));
}

TEST(PowerAndRemainder, APowerBeyondTheRangeOverflowsWhereTheHostsPowerDoes) {
  constexpr double kMax = std::numeric_limits<double>::max();
  struct Case {
    double n;
    double base;
  };
  // The first power above n is beyond the range of a double.
  constexpr Case kOverflowing[] = {{1e308, 10}, {kMax, 1.5}, {kMax, 2}, {0x1p1023, 2}};
  for (const auto& c : kOverflowing) {
    SCOPED_TRACE("n " + shown(c.n) + " base " + shown(c.base));
    EXPECT_THROW(power_and_remainder(c.n, c.n, c.base, PowerBeyondRange::kOverflows),
                 std::overflow_error);
    // Where an infinite power stops the loop, the answer is the last power.
    const auto answer = power_and_remainder(c.n, c.base);
    EXPECT_TRUE(std::isinf(hosts_power(c.base, static_cast<double>(answer.exponent + 1))));
  }
  // Within the range both give the same answer.
  constexpr Case kWithin[] = {{1e307, 10}, {std::nextafter(0x1p1023, 0), 2}, {1e300, 1.1}};
  for (const auto& c : kWithin) {
    SCOPED_TRACE("n " + shown(c.n) + " base " + shown(c.base));
    const auto answer = power_and_remainder(c.n, c.n, c.base, PowerBeyondRange::kOverflows);
    const auto stopped = power_and_remainder(c.n, c.base);
    EXPECT_EQ(answer.exponent, stopped.exponent);
    EXPECT_EQ(answer.remainder, stopped.remainder);
  }
}

// A 128-bit whole number whose product saturates at its largest value:
// above every n that the tests use, so the search's squares compare as the
// exact ones do. It holds every whole double below 2^127 exactly.
static_assert(std::numeric_limits<Wide>::max() > 0);
struct Saturating {
  Wide value;
  explicit Saturating(Wide v) : value(v) {}
  friend bool operator<(Saturating a, Saturating b) { return a.value < b.value; }
  friend bool operator<=(Saturating a, Saturating b) { return a.value <= b.value; }
  friend Saturating operator-(Saturating a, Saturating b) { return Saturating(a.value - b.value); }
  friend Saturating operator*(Saturating a, Saturating b) {
    Wide product;
    if (__builtin_mul_overflow(a.value, b.value, &product)) {
      product = std::numeric_limits<Wide>::max();
    }
    return Saturating(product);
  }
};

PowerAndRemainder with_wide_base(double n, Wide base) {
  return power_and_remainder_with_whole_base(
      n, Saturating(base), [](double whole) { return Saturating(static_cast<Wide>(whole)); },
      [](Saturating whole) { return static_cast<double>(whole.value); });
}

TEST(PowerAndRemainderWithWholeBase, ComparesARealNumberWithTheExactPowers) {
  // In doubles 10^24 rounds to 1e24 itself, and 10^23 to 1e23: the double
  // comparison gave (24, 0) and (23, 0).
  struct Case {
    double n;
    long long base;
    long long exponent;
    double remainder;
  };
  constexpr Case kCases[] = {
      {1e24, 10, 23, 9e23}, {1.0000000000000001e23, 10, 23, 16777216.0},
      {1e22, 10, 22, 0},  // 10^22 is a double
      {1e23, 10, 22, 9e22}, {0.5, 10, 0, -0.5},
      {0, 3, 0, -1},        {9.5, 10, 0, 8.5},
      {10, 10, 1, 0},       {2.5, 2, 1, 0.5},
      {0x1p100, 2, 100, 0}, {1.5e38, 2, 126, 1.5e38 - 0x1p126},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE("n " + shown(c.n) + " base " + std::to_string(c.base));
    const auto [exponent, remainder] = with_wide_base(c.n, c.base);
    EXPECT_EQ(exponent, c.exponent);
    EXPECT_EQ(remainder, c.remainder);
  }
}

TEST(PowerAndRemainderWithWholeBase, AgreesWithTheLoopOverExactPowersEitherSideOfEachPower) {
  // The loop as written, its powers whole numbers and compared with n
  // exactly: a whole power is at most n exactly when it is at most n's
  // whole part.
  const auto loop = [](double n, Wide base) {
    long long exponent = 0;
    Wide power = 1;
    while (static_cast<double>(power * base) <= n && power * base <= static_cast<Wide>(n)) {
      power *= base;
      ++exponent;
    }
    return PowerAndRemainder{exponent, n - static_cast<double>(power)};
  };
  for (const Wide base : {Wide{2}, Wide{3}, Wide{7}, Wide{10}, Wide{1000003}}) {
    // Every power below 2^126, so that the next product stays in range.
    for (Wide power = base; power < (Wide{1} << 126) / base; power *= base) {
      const double nearest = static_cast<double>(power);
      for (const double n :
           {std::nextafter(nearest, 0), nearest, std::nextafter(nearest, HUGE_VAL)}) {
        SCOPED_TRACE("n " + shown(n) + " base " + std::to_string(static_cast<long long>(base)));
        const PowerAndRemainder expected = loop(n, base);
        const PowerAndRemainder answer = with_wide_base(n, base);
        EXPECT_EQ(answer.exponent, expected.exponent);
        EXPECT_EQ(answer.remainder, expected.remainder);
      }
    }
  }
}

TEST(PowerAndRemainderWithWholeBase, RefusesAndOverflowsAsTheRealOneDoes) {
  for (const auto& [n, base] : {std::pair{-1.0, Wide{2}},
                                {-0.5, Wide{10}},
                                {5.0, Wide{1}},
                                {5.0, Wide{0}},
                                {5.0, Wide{-3}}}) {
    SCOPED_TRACE("n " + shown(n) + " base " + std::to_string(static_cast<long long>(base)));
    EXPECT_THAT([&] { with_wide_base(n, base); },
                ThrowsMessage<std::invalid_argument>(
                    StrEq("Number must be non-negative and base must be greater than 1.")));
  }
  EXPECT_THROW(with_wide_base(HUGE_VAL, 10), std::overflow_error);
  const auto nan = with_wide_base(std::nan(""), 10);
  EXPECT_EQ(nan.exponent, 0);
  EXPECT_TRUE(std::isnan(nan.remainder));
}

}  // namespace
}  // namespace orvanta
