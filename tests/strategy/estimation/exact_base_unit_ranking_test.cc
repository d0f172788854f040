// The search by exact odds: which chips are worked out, how they are ranked,
// which one wins.

#include "strategy/estimation/exact_base_unit_ranking.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "tests/fakes/fixed_chips.h"

namespace orvanta {
namespace {

using test_support::FixedChips;

class LinesKept final : public Console {
 public:
  // Copies the text into a string of its own, because a view need not outlive the call.
  void print_line(std::string_view line) override { lines.emplace_back(line); }
  std::vector<std::string> lines;
};

// Odds with a given chance per chip value, and the chips asked for.
struct ScriptedOdds {
  // Keyed by the exact double, which works because the chips and the keys of a case are written as
  // the same literals.
  std::map<double, double> chance_of;
  std::vector<std::size_t> asked;

  ChipOddsFn fn() {
    // The function holds a pointer to this object and writes to its list, so the object must stay
    // in place for as long as the function is used.
    return [this](std::size_t index, const RunLimits& limits) {
      asked.push_back(index);
      ExactOdds odds{};
      // A chip without a scripted chance makes at() throw, so working out a chip that is not
      // allowed fails the test.
      odds.goal_probability = chance_of.at(limits.base_unit);
      return odds;
    };
  }
};

// The chances are binary fractions, so a percentage such as 100 * 0.75 = 75 can be compared
// exactly. For the chips {20, 1}, only position 1 is worked out; its 0.25 beats the 0.0 counted
// for position 0, which gives the ranking {1, 0}. With a chance of 0 for chip 1 the two tie, and
// the host's order {0, 1} stays.
TEST(ExactBaseUnitRanking, RanksTheAllowedChipsByChanceAndPicksTheFirstBest) {
  struct Case {
    const char* name;
    std::vector<double> chips;
    std::map<double, double> chance_of;  // of the allowed chips
    std::vector<std::size_t> asked;      // the allowed chips, in the host's order
    std::vector<std::size_t> ranked;     // positions, best first
    std::size_t best;
    double percentage;
  };
  // Amounts: balance 100, goal 10, loss limit 50; chips above 10 are not allowed.
  const Case kCases[] = {
      {"the highest chance first",
       {1, 2, 5},
       {{1, 0.5}, {2, 0.75}, {5, 0.25}},
       {0, 1, 2},
       {1, 0, 2},
       1,
       75},
      {"equal chances keep the host's order", {2, 1}, {{2, 0.5}, {1, 0.5}}, {0, 1}, {0, 1}, 0, 50},
      {"a chip not allowed is not worked out and counts as 0.0",
       {20, 1},
       {{1, 0.25}},
       {1},
       {1, 0},
       1,
       25},
      {"a chance of 0.0 ties with a chip not allowed", {20, 1}, {{1, 0}}, {1}, {0, 1}, 0, 0},
      {"nothing allowed: the first chip", {25, 100}, {}, {}, {0, 1}, 0, 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // Made anew for each case, so that the list of chips asked for starts empty.
    ScriptedOdds odds{c.chance_of, {}};
    const ExactBaseUnitRanking ranking = rank_base_units_exactly(c.chips, 100, 10, 50, odds.fn());
    EXPECT_EQ(odds.asked, c.asked);
    std::vector<std::size_t> ranked;
    for (const RankedBaseUnit& chip : ranking.ranked) {
      ranked.push_back(chip.index);
      // The index must still lead to the chip's own value after the sorting.
      EXPECT_EQ(chip.base_unit, c.chips[chip.index]);
      // A chip that is not allowed stays in the ranking without odds. This tells it from an
      // allowed chip whose chance is 0.0, though both rank alike.
      EXPECT_EQ(chip.odds.has_value(), c.chance_of.count(chip.base_unit) == 1);
    }
    EXPECT_EQ(ranked, c.ranked);
    EXPECT_EQ(ranking.best.index, c.best);
    EXPECT_EQ(ranking.best.base_unit, c.chips[c.best]);
    EXPECT_EQ(ranking.best.percentage, c.percentage);
  }
}

// Compares with separate calls of exact_odds for equality, not nearness: ranking several chips
// together must not change a single bit of their odds.
TEST(ExactBaseUnitRanking, WithoutAFunctionEachChipHasItsExactOdds) {
  const std::vector<double> chips = {0.5, 1, 2};
  const ExactBaseUnitRanking ranking = rank_base_units_exactly(chips, 50, 5, 20);
  ASSERT_EQ(ranking.ranked.size(), chips.size());
  for (const RankedBaseUnit& chip : ranking.ranked) {
    SCOPED_TRACE(chip.base_unit);
    // Stops the test here if a chip has no odds, as the lines below dereference them.
    ASSERT_TRUE(chip.odds);
    const ExactOdds alone = exact_odds(chip.base_unit, 50, 5, 20);
    EXPECT_EQ(chip.odds->goal_probability, alone.goal_probability);
    EXPECT_EQ(chip.odds->expected_loss, alone.expected_loss);
  }
  EXPECT_EQ(ranking.best.percentage, 100 * ranking.ranked.front().chance());
}

// As the sampled search: the amounts first, then the line, then the table
// once; a table without chips fails after the line.
TEST(ExactBaseUnitRanking, OnATableChecksTheAmountsThenWritesTheLineAndAsksOnce) {
  const double nan = std::nan("");
  // Both pairs are amounts that exact_odds refuses as well: a goal that is not a number, and a
  // goal and a loss limit that are both infinite.
  for (const auto& [goal, max_loss] : {std::pair{nan, 50.0}, std::pair{HUGE_VAL, HUGE_VAL}}) {
    FixedChips table({1});
    LinesKept console;
    EXPECT_THROW(rank_table_base_units_exactly(table, console, 100, goal, max_loss),
                 std::invalid_argument);
    EXPECT_TRUE(console.lines.empty());
    EXPECT_EQ(table.calls, 0);
  }

  FixedChips table({1, 2});
  LinesKept console;
  ScriptedOdds odds{{{1, 0.25}, {2, 0.5}}, {}};
  // Position 1 is the chip 2, whose 0.5 beats the 0.25 of the chip 1.
  EXPECT_EQ(rank_table_base_units_exactly(table, console, 100, 10, 50, odds.fn()).best.index, 1u);
  EXPECT_EQ(table.calls, 1);
  EXPECT_EQ(console.lines, std::vector<std::string>{kOptimalBaseUnitNotice});

  FixedChips empty({});
  LinesKept told;
  EXPECT_THROW(rank_table_base_units_exactly(empty, told, 100, 10, 50), std::invalid_argument);
  // Bad amounts throw the same type of exception, so the one line written is what tells this
  // failure from theirs.
  EXPECT_EQ(told.lines.size(), 1u);
}

}  // namespace
}  // namespace orvanta
