// Street tracking against the worked values and edge cases.

#include "strategy/rules/streets.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <random>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace orvanta {
namespace {

using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::StrEq;
using ::testing::ThrowsMessage;

// Checks how results map to streets and how the street rules choose among them. Streets count from
// 0 in rows of three, and a result of 0 has the street -1. Tables hold worked values, while a
// formula over the pockets and a stable sort serve as independent answers for the mapping and for
// the two smallest. The remaining tests fix which exception type, and at times which message, bad
// input gives.
TEST(FindStreet, MapsResultsToStreets) {
  struct Case {
    double result;
    Street street;
  };
  // A multiple of three closes its row, so 6 gives 6 / 3 - 1 = 1; other values round down, so 4.5
  // / 3 = 1.5 gives 1 as well.
  constexpr Case kCases[] = {{0, -1},  {1, 0},   {2, 0},   {3, 0},    {4, 1},   {6, 1},  {7, 2},
                             {33, 10}, {34, 11}, {36, 11}, {20.0, 6}, {4.5, 1}, {-3, -2}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.result);
    EXPECT_EQ(find_street(c.result), c.street);
  }
}

TEST(FindStreet, EveryPocketLandsInItsRow) {
  // Starts at 1 because the formula fails for 0: (0 - 1) / 3 truncates to 0 in whole numbers, not
  // to -1.
  for (int result = 1; result <= 36; ++result) {
    SCOPED_TRACE(result);
    EXPECT_EQ(find_street(result), (result - 1) / 3);
  }
}

TEST(FindStreet, RefusesWhatIsNotANumber) {
  EXPECT_THROW(find_street(std::nan("")), std::invalid_argument);
  EXPECT_THROW(find_street(HUGE_VAL), std::invalid_argument);
  // Any finite real has a street, however large, in the same arithmetic.
  EXPECT_EQ(street_of_real(1e300), std::floor(1e300 / 3));
  EXPECT_EQ(street_of_real(3e300), std::trunc(3e300 / 3 - 1));
  // Rounds down, not toward zero: -4.5 / 3 = -1.5 gives -2.
  EXPECT_EQ(street_of_real(-4.5), -2);
  EXPECT_EQ(street_of_real(36), 11);
  EXPECT_EQ(street_of_real(0), kNoStreet);
  EXPECT_THROW(street_of_real(std::nan("")), std::invalid_argument);
  // The two functions differ on infinity: find_street reports an invalid argument, street_of_real
  // an overflow.
  EXPECT_THROW(street_of_real(-HUGE_VAL), std::overflow_error);
}

TEST(FindStreet, AStreetBeyondTheRangeOfAStreetNumberIsAnOverflow) {
  // 1e12 gives a street near 3.3e11, too large for 32 bits; 9.3e18 is itself beyond a signed
  // 64-bit number, even before the division by 3.
  for (const double result : {1e12, -1e12, 9.3e18, 1e300}) {
    SCOPED_TRACE(result);
    EXPECT_THROW(find_street(result), std::overflow_error);
  }
}

TEST(LastTwoStreetsHit, KeepsTheLatestTwoDifferentStreets) {
  struct Case {
    const char* name;
    std::vector<Street> history;
    std::vector<Street> expected;
  };
  // The expected order is latest first, and -1 never counts as a street: 2, 5, 5, -1 gives 5, then
  // 2.
  const Case kCases[] = {
      {"empty", {}, {}},
      {"only zeros", {-1, -1}, {}},
      {"one street", {5, 5, 5}, {5}},
      {"zero at the end", {2, 5, 5, -1}, {5, 2}},
      {"repeat after another", {3, 3, 7, 3}, {3, 7}},
      {"back and forth", {1, 2, 1}, {1, 2}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_THAT(last_two_streets_hit(c.history), ElementsAreArray(c.expected));
  }
}

TEST(FindTwoSmallestWithIndices, TiesGoToTheLowerPosition) {
  struct Case {
    std::vector<double> numbers;
    std::size_t index1;
    std::size_t index2;
  };
  // In 3, 1, 1, 0 the smallest is at position 3, and the tied ones give position 1 for second
  // place.
  const Case kCases[] = {{{4, 4}, 0, 1}, {{3, 1, 1, 0}, 3, 1}, {{2, 0, 5, 0, 0}, 1, 3}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(::testing::PrintToString(c.numbers));
    const auto [index1, index2] = find_two_smallest_with_indices(c.numbers);
    EXPECT_EQ(index1, c.index1);
    EXPECT_EQ(index2, c.index2);
  }
}

TEST(FindTwoSmallestWithIndices, NeedsTwoNumbers) {
  for (const std::vector<double>& numbers : {std::vector<double>{7}, std::vector<double>{}}) {
    SCOPED_TRACE(std::to_string(numbers.size()) + " numbers");
    EXPECT_THAT(
        [&] { find_two_smallest_with_indices(numbers); },
        ThrowsMessage<std::invalid_argument>(StrEq("List must contain at least two numbers")));
  }
}

// The first two positions of a stable ascending sort, the rule's own way.
template <class Number>
std::pair<std::size_t, std::size_t> by_stable_sort(const std::vector<Number>& numbers) {
  // Needs at least two numbers, since the first two positions are read without a check.
  std::vector<std::size_t> sorted_indices(numbers.size());
  std::iota(sorted_indices.begin(), sorted_indices.end(), std::size_t{0});
  // The positions start in ascending order and a stable sort keeps equal numbers that way, so ties
  // go to the lower position.
  std::stable_sort(sorted_indices.begin(), sorted_indices.end(),
                   [&](std::size_t a, std::size_t b) { return numbers[a] < numbers[b]; });
  return {sorted_indices[0], sorted_indices[1]};
}

TEST(FindTwoSmallestWithIndices, AgreesWithAStableSort) {
  // The fixed seed repeats the same lists on each run, so a failure can be reproduced.
  std::mt19937 random(7);
  for (int round = 0; round < 2000; ++round) {
    // Sizes run from 2 to 13, never below the two numbers that both functions need.
    std::vector<double> numbers(2 + random() % 12);
    for (double& number : numbers) number = static_cast<double>(random() % 5) / 2;  // many ties
    SCOPED_TRACE(::testing::PrintToString(numbers));
    EXPECT_EQ(find_two_smallest_with_indices(numbers), by_stable_sort(numbers));
  }
}

TEST(FindTwoSmallestWithIndices, ComparesInTheNumbersOwnType) {
  // 2^53 + 1 and 2^53 are one double; as whole numbers the second is smaller.
  constexpr std::int64_t kTwo53 = std::int64_t{1} << 53;
  // Compared as doubles, positions 0 and 2 would tie and the answer would be 0, 2 instead of 2, 0.
  const std::vector<std::int64_t> numbers{kTwo53 + 1, kTwo53 + 2, kTwo53};
  EXPECT_EQ(find_two_smallest_with_indices(std::span<const std::int64_t>(numbers)),
            (std::pair<std::size_t, std::size_t>{2, 0}));
}

TEST(FindTwoSmallestWithIndices, RefusesNaNNamingItsPosition) {
  // Comparisons with NaN are false, so a plain search for the smallest could pass over it
  // unnoticed.
  const std::vector<double> numbers{3, 1, std::nan(""), 0};
  EXPECT_THAT([&] { find_two_smallest_with_indices(numbers); },
              ThrowsMessage<std::invalid_argument>(HasSubstr("numbers[2]")));
}

TEST(LeastHitStreets, CountsTheFirstThirteenResults) {
  // Streets 0 to 3 get three hits each and street 4 gets one, from 13; 5 and 6 are the lowest
  // without a hit.
  std::vector<double> one_to_thirteen;
  for (int i = 1; i <= 13; ++i) one_to_thirteen.push_back(i);
  std::vector<double> streets_two_to_eleven;
  // Gives 7, 10, ... 34, one result in each of the streets 2 to 11, then 7, 10 and 13 again to
  // make thirteen.
  for (int i = 0; i < 13; ++i) streets_two_to_eleven.push_back(7 + 3 * (i % 10));
  std::vector<double> with_fourteenth = one_to_thirteen;
  with_fourteenth.push_back(16);  // street 5: would change the answer if counted

  struct Case {
    const char* name;
    std::vector<double> results;
    std::pair<Street, Street> expected;
  };
  const Case kCases[] = {
      {"results 1 to 13", one_to_thirteen, {5, 6}},
      {"all in streets 2 to 11", streets_two_to_eleven, {0, 1}},
      {"thirteen zeros", std::vector<double>(13, 0), {0, 1}},
      {"a fourteenth result", with_fourteenth, {5, 6}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Least_Hit_Streets(c.results), c.expected);
  }
}

TEST(LeastHitStreets, FewerThanThirteenResultsIsAnIndexError) {
  // Twelve results are one short of the thirteen that are counted.
  EXPECT_THROW(Least_Hit_Streets(std::vector<double>(12, 1)), std::out_of_range);
}

}  // namespace
}  // namespace orvanta
