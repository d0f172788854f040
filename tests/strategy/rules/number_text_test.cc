// The texts of numbers in the library's messages.

#include "strategy/rules/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <limits>
#include <span>
#include <string>

namespace orvanta {
namespace {

// Pins the exact text that shortest_text, plain_shortest_text and cents_text give for a double.
// Tables of cases go through expect_texts, which takes the writer as a function pointer, while
// tiny and huge values are checked on their own. Comparing strings rather than numbers lets NaN
// and negative zero be checked too.
constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

struct Case {
  double value;
  const char* text;
};

// `write` gives each case's text of its value.
void expect_texts(std::string (*write)(double), std::span<const Case> cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(write(c.value), c.text);
  }
}

TEST(ShortestText, WritesTheFewestCharactersThatReadBack) {
  // 0.1 + 0.2 is not the double nearest 0.3, so it needs all 17 digits to read back.
  constexpr Case kCases[] = {
      {100, "100"},    {0.15, "0.15"},     {0.1 + 0.2, "0.30000000000000004"},
      {1e-5, "1e-05"}, {1e16, "1e+16"},    {123456.789, "123456.789"},
      {-0.0, "-0"},    {kInfinity, "inf"}, {-kInfinity, "-inf"},
      {kNan, "nan"},   {1e300, "1e+300"}};
  expect_texts(shortest_text, kCases);
}

TEST(PlainShortestText, WritesPlainDecimalsBelowTenToTheFifteen) {
  // The same 1e-5 that shortest_text writes with an exponent is spelled out here; at 1e15 the
  // exponent comes back.
  constexpr Case kCases[] = {{0.0001, "0.0001"},
                             {1e-5, "0.00001"},
                             {0.1 + 0.2, "0.30000000000000004"},
                             {123456789012345, "123456789012345"},
                             {-2.5, "-2.5"},
                             {1e15, "1e+15"},
                             {kInfinity, "inf"},
                             {kNan, "nan"}};
  expect_texts(plain_shortest_text, kCases);
}

// The tiniest doubles take over three hundred characters in plain decimals.
TEST(PlainShortestText, WritesEveryDigitOfATinyValue) {
  struct Tiny {
    double value;
    std::size_t zeros;
    const char* digits;
  };
  // The zeros are those after the point: 1e-70 has its 1 in the 70th place, hence 69.
  constexpr Tiny kCases[] = {{1e-70, 69, "1"},
                             {-2.2250738585072014e-308, 307, "22250738585072014"},
                             {std::numeric_limits<double>::denorm_min(), 323, "5"}};
  for (const Tiny& c : kCases) {
    SCOPED_TRACE(c.digits);
    const std::string text = plain_shortest_text(c.value);
    EXPECT_EQ(text, std::string(c.value < 0 ? "-0." : "0.") + std::string(c.zeros, '0') + c.digits);
    // Exact equality is meant: the digits must read back to the same double.
    EXPECT_EQ(std::strtod(text.c_str(), nullptr), c.value);
  }
}

TEST(CentsText, WritesTwoDecimals) {
  // The double nearest 0.005 lies slightly above it, so it rounds up to 0.01.
  constexpr Case kCases[] = {{0.1, "0.10"},
                             {12.345, "12.35"},
                             {0.005, "0.01"},
                             {-0.0, "-0.00"},
                             {1e15, "1000000000000000.00"},
                             {kInfinity, "inf"},
                             {kNan, "nan"}};
  expect_texts(cents_text, kCases);
}

TEST(CentsText, WritesAnAmountTooLongForTwoDecimalsAsPrintfDoes) {
  EXPECT_EQ(cents_text(1e70), std::to_string(1e70));
}

}  // namespace
}  // namespace orvanta
