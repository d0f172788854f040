// Numbers as text: the host's shortest form of an amount and the fixed
// count of decimals, each against a table of cases, the shortest form also
// against reading it back.

#include "base/number_text.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>

namespace orvanta::base {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(AmountText, IsWhatPythonsStrWritesOfTheDouble) {
  struct Case {
    const char* name;
    double value;
    const char* text;
  };
  // Each text as Python's str() writes the same double, across the
  // thresholds of its two forms.
  const Case kCases[] = {
      {"a whole amount", 100, "100.0"},
      {"a decimal", 99.6, "99.6"},
      {"a tenth", 0.1, "0.1"},
      {"a sum off the decimal", 0.1 + 0.2, "0.30000000000000004"},
      {"zero", 0, "0.0"},
      {"minus zero", -0.0, "-0.0"},
      {"a negative amount", -5.25, "-5.25"},
      {"ten thousand", 1e4, "10000.0"},
      {"a hundred thousand", 1e5, "100000.0"},
      {"a quarter million", 250000, "250000.0"},
      {"a million", 1e6, "1000000.0"},
      {"a large decimal", 123456.789, "123456.789"},
      {"a decimal of sixteen digits", 123456789012345.6, "123456789012345.6"},
      {"the last exponent in plain form", 1e15, "1000000000000000.0"},
      {"the largest plain whole value below 1e16", 9999999999999998.0, "9999999999999998.0"},
      {"the first exponent form above", 1e16, "1e+16"},
      {"a decimal mantissa above", 1.5e16, "1.5e+16"},
      {"far above", 1e22, "1e+22"},
      {"the largest double", std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
      {"the last plain form below one", 1e-4, "0.0001"},
      {"digits after the last plain exponent", 0.00012345, "0.00012345"},
      {"just below it", 9.999e-5, "9.999e-05"},
      {"a small one", 1e-5, "1e-05"},
      {"a negative small one", -1e-05, "-1e-05"},
      {"smaller", 2.5e-7, "2.5e-07"},
      {"the smallest double", 5e-324, "5e-324"},
      {"infinity", kInf, "inf"},
      {"minus infinity", -kInf, "-inf"},
      {"not a number", std::numeric_limits<double>::quiet_NaN(), "nan"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(amount_text(c.value), c.text);
  }
}

// Draws raw bit patterns rather than values from a range, so that signs, tiny and huge exponents
// all turn up. Only about three in a hundred fall between 1e-4 and 1e16, where the plain form is
// used; the table above covers that form case by case.
TEST(AmountText, ReadsBackAsTheSameDouble) {
  // A fixed seed gives the same sequence on each run, so a failure can be repeated.
  std::mt19937_64 bits(20240611);
  for (int i = 0; i < 100000; ++i) {
    const std::uint64_t pattern = bits();
    double value;
    std::memcpy(&value, &pattern, sizeof value);
    // A pattern whose exponent bits are all ones is an infinity or a NaN, about one in 2048; a
    // NaN's bits could not be recovered from its text.
    if (!std::isfinite(value)) continue;
    const std::string text = amount_text(value);
    double back = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), back);
    ASSERT_EQ(error, std::errc()) << text;
    // Reading must use up the whole text: from_chars stops without an error at the first character
    // that does not fit.
    ASSERT_EQ(end, text.data() + text.size()) << text;
    // Compares bits, not values, because 0.0 == -0.0 would hide a lost sign.
    ASSERT_EQ(std::memcmp(&back, &value, sizeof value), 0) << text;
  }
}

TEST(FixedText, RoundsTheExactBinaryValueToItsDecimals) {
  struct Case {
    const char* name;
    double value;
    int decimals;
    const char* text;
  };
  // Rounding looks at the double itself, not at its decimal spelling. 0.125 and 4.5 are exact in
  // binary, hence true ties, and go to the even digit: 0.12 and 4. 2.675 is stored slightly below
  // the half and so gives 2.67.
  const Case kCases[] = {
      {"two decimals", 100.5, 2, "100.50"},
      {"no decimals", 12.0, 0, "12"},
      {"a tie rounds to even", 0.125, 2, "0.12"},
      {"a whole tie rounds to even", 4.5, 0, "4"},
      {"just below the half", 2.675, 2, "2.67"},
      {"a tiny negative keeps its sign", -0.001, 2, "-0.00"},
      {"six decimals", 1.0 / 3, 6, "0.333333"},
      {"infinity", kInf, 2, "inf"},
      {"minus infinity", -kInf, 0, "-inf"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(fixed_text(c.value, c.decimals), c.text);
  }
}

TEST(FixedText, WritesEveryDigitOfALargeValue) {
  const std::string text = fixed_text(1e300, 1);
  // 1e300 has 301 whole digits; the point and one decimal make 303. The digits between are not
  // compared, since the nearest double is not exactly a power of ten.
  EXPECT_EQ(text.size(), 303u);
  EXPECT_EQ(text.substr(0, 4), "1000");
  EXPECT_EQ(text.substr(text.size() - 2), ".0");
}

TEST(FixedText, RefusesACountOfDecimalsBelowZero) {
  EXPECT_THROW(fixed_text(1, -1), std::invalid_argument);
}

TEST(GroupedText, SplitsTheWholeDigitsInThrees) {
  struct Case {
    const char* name;
    double value;
    int decimals;
    const char* text;
  };
  // Groups are counted after rounding and without the sign: 999.96 with one decimal first becomes
  // 1000.0 and only then gains its comma, and -100 must not turn into "-,100.0". The infinities
  // are three letters that must stay ungrouped too.
  const Case kCases[] = {
      {"three digits stay whole", 999, 0, "999"},
      {"four digits", 1000, 0, "1,000"},
      {"a million", 1e6, 0, "1,000,000"},
      {"decimals are left alone", 12345.5, 2, "12,345.50"},
      {"a sign before the groups", -123456, 0, "-123,456"},
      {"a negative of three digits", -100, 1, "-100.0"},
      {"rounding that reaches a new group", 999.96, 1, "1,000.0"},
      {"infinity", kInf, 0, "inf"},
      {"minus infinity", -kInf, 0, "-inf"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(grouped_text(c.value, c.decimals), c.text);
  }
}

}  // namespace
}  // namespace orvanta::base
