// The fewest chips that make an amount, against a plain table of every
// amount up to it.

#include "simhost/chip_combination.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <vector>

namespace orvanta::simhost {
namespace {

// Fewest chips for every amount from 0 to `up_to`, the plain way; -1 where
// none makes it.
std::vector<long long> reference_counts(const std::vector<long long>& chips, long long up_to) {
  std::vector<long long> fewest(static_cast<std::size_t>(up_to) + 1, -1);
  fewest[0] = 0;
  for (std::size_t v = 1; v < fewest.size(); ++v) {
    for (const long long chip : chips) {
      const auto c = static_cast<std::size_t>(chip);
      if (c <= v && fewest[v - c] >= 0 && (fewest[v] < 0 || fewest[v - c] + 1 < fewest[v])) {
        fewest[v] = fewest[v - c] + 1;
      }
    }
  }
  return fewest;
}

TEST(FewestChips, WorkedAmounts) {
  struct Case {
    const char* name;
    std::vector<long long> chips;
    long long amount;
    std::vector<CentsCount> want;
  };
  const Case kCases[] = {
      {"greedy would take 25 and five 1s", {25, 10, 1}, 30, {{10, 3}}},
      {"greedy would take 4 and two 1s", {1, 3, 4}, 6, {{3, 2}}},
      {"three of the smallest chip", {10, 50, 100, 500, 1000, 2500, 10000}, 30, {{10, 3}}},
      {"one of each of three",
       {10, 50, 100, 500, 1000, 2500, 10000},
       4000,
       {{2500, 1}, {1000, 1}, {500, 1}}},
      {"order and repeats of the chips do not matter",
       {500, 10, 500, 100},
       610,
       {{500, 1}, {100, 1}, {10, 1}}},
      {"no chip fits", {20, 50}, 30, {}},
      {"below the smallest chip", {10, 50}, 5, {}},
      {"nothing to make", {10, 50}, 0, {}},
      {"a negative amount", {10, 50}, -20, {}},
      {"no chips", {}, 10, {}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(fewest_chips(c.chips, c.amount), c.want);
  }
}

TEST(FewestChips, AgreesWithThePlainTableOnEveryAmount) {
  const std::vector<std::vector<long long>> kChipSets = {
      {10, 50, 100, 500, 1000, 2500, 10000},   // the default table in cents
      {20, 50, 100, 500, 2500, 10000, 50000},  // chips whose largest is set aside early
      {1, 5, 10, 50, 100},                     // BTC-like
      {7, 30, 31},                             // no common structure at all
      {6, 10, 15},                             // odd amounts and 1 to 5 never fit
  };
  constexpr long long kUpTo = 60000;
  for (const auto& chips : kChipSets) {
    SCOPED_TRACE(::testing::PrintToString(chips));
    const auto reference = reference_counts(chips, kUpTo);
    for (long long amount = 0; amount <= kUpTo; amount += amount < 2000 ? 1 : 37) {
      const auto combination = fewest_chips(chips, amount);
      long long sum = 0;
      long long count = 0;
      for (std::size_t i = 0; i < combination.size(); ++i) {
        ASSERT_GT(combination[i].count, 0);
        ASSERT_NE(std::find(chips.begin(), chips.end(), combination[i].chip_cents), chips.end());
        if (i > 0) {
          ASSERT_LT(combination[i].chip_cents, combination[i - 1].chip_cents);
        }
        sum += combination[i].chip_cents * combination[i].count;
        count += combination[i].count;
      }
      const long long want = reference[static_cast<std::size_t>(amount)];
      if (want <= 0) {
        ASSERT_TRUE(combination.empty()) << "amount " << amount;
      } else {
        ASSERT_EQ(sum, amount);
        ASSERT_EQ(count, want) << "amount " << amount;
      }
    }
  }
}

TEST(FewestChips, LargeAmountsNeedNoLargeTable) {
  // 10^12 cents: the programme tabulates only what lies beyond the largest
  // chips that every fewest combination holds.
  const auto combination = fewest_chips({20, 50, 100, 500, 2500, 10000, 50000}, 1'000'000'000'070);
  ASSERT_EQ(combination.size(), 3u);
  EXPECT_EQ(combination[0], (CentsCount{50000, 20'000'000}));
  EXPECT_EQ(combination[1], (CentsCount{50, 1}));
  EXPECT_EQ(combination[2], (CentsCount{20, 1}));
}

TEST(FewestChips, ChipsWorthNothingAreRefused) {
  EXPECT_THROW(fewest_chips({10, 0}, 10), std::invalid_argument);
  EXPECT_THROW(fewest_chips({-5}, 10), std::invalid_argument);
}

}  // namespace
}  // namespace orvanta::simhost
