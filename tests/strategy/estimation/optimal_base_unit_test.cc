// The optimal base unit search: which chips are tried, which one wins.

#include "strategy/estimation/optimal_base_unit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/fakes/fixed_chips.h"

namespace orvanta {
namespace {

using test_support::FixedChips;

// Every spin wins, so a chip reaches the goal exactly when its first stake
// (ten chips) fits within the loss limit.
class AlwaysWins final : public SpinSource {
 public:
  // 20 lies in the winning range 4 to 33, so a win on a stake of ten chips pays twelve and nets
  // two; no run ever reaches a second level.
  double spin_wheel() override { return 20; }
};

class SilentConsole final : public Console {
 public:
  // The view is copied into an owned string, so the kept line outlives the caller's buffer.
  void print_line(std::string_view line) override { lines.emplace_back(line); }
  std::vector<std::string> lines;
};

// Both vectors grow by one entry per callback, in chip order, and chips that are not allowed are
// reported too, so entry i belongs to chip i.
struct Search {
  OptimalBaseUnit best;
  std::vector<bool> allowed;
  std::vector<double> percentages;
};

Search search(const std::vector<double>& chips, double initial_balance, double goal,
              double max_loss) {
  FixedChips table(chips);
  AlwaysWins spins;
  SilentConsole console;
  Search result{};
  result.best =
      Orvanta_Optimal_Base_Unit(table, spins, console, initial_balance, goal, max_loss,
                                [&](std::size_t, double, double percentage, bool allowed) {
                                  result.allowed.push_back(allowed);
                                  result.percentages.push_back(percentage);
                                });
  // Whatever the number of chips, a search reads the table once and prints the notice once; every
  // test that goes through this helper checks both.
  EXPECT_EQ(table.calls, 1);
  EXPECT_EQ(console.lines, std::vector<std::string>{kOptimalBaseUnitNotice});
  return result;
}

TEST(OptimalBaseUnit, PicksTheFirstChipWithTheBestPercentage) {
  struct Case {
    const char* name;
    std::vector<double> chips;
    double initial_balance, goal, max_loss;
    std::vector<bool> allowed;
    std::size_t index;
    double percentage;
  };
  // Chip 6 stakes 60, over the loss limit of 50, so it plays no spin and scores 0; chip 5 stakes
  // exactly 50 and climbs by 10 a win from 100 to 200. Chip 5.5 is allowed but stakes 55, so its 0
  // only ties with the refused 60, and the earlier index stays.
  const Case kCases[] = {
      {"all reach the goal: the first wins", {1, 2, 5}, 100, 5, 50, {true, true, true}, 0, 100},
      {"an allowed chip whose stake does not fit loses",
       {6, 5},
       100,
       100,
       50,
       {true, true},
       1,
       100},
      {"equal to the goal, the balance and the loss limit is allowed",
       {10, 50, 5},
       50,
       10,
       5,
       {false, false, true},
       0,
       0},
      {"a chip above the goal", {20, 1}, 100, 10, 50, {false, true}, 1, 100},
      {"a chip above the balance", {0.5, 1}, 0.9, 10, 50, {true, false}, 0, 100},
      {"nothing allowed: the first chip with 0.0", {25, 100}, 100, 10, 50, {false, false}, 0, 0},
      {"an estimate of 0.0 ties with the chips not allowed",
       {60, 5.5},
       100,
       50,
       50,
       {false, true},
       0,
       0},
      {"a single chip", {1}, 100, 10, 50, {true}, 0, 100},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const Search result = search(c.chips, c.initial_balance, c.goal, c.max_loss);
    EXPECT_EQ(result.allowed, c.allowed);
    EXPECT_EQ(result.best.index, c.index);
    EXPECT_EQ(result.best.base_unit, c.chips[c.index]);
    // Exact comparison holds because all runs of a chip end alike, giving 0 or 100 and nothing
    // between.
    EXPECT_EQ(result.best.percentage, c.percentage);
  }
}

TEST(OptimalBaseUnit, AChipEqualToEachLimitIsEstimated) {
  EXPECT_EQ(search({10}, 100, 10, 100).best.percentage, 100);           // equal to the goal
  // The stake of 500 exceeds the balance, yet the run plays: 50 - 500 + 500 = 50 is just met, and
  // the win leaves 150, the target.
  EXPECT_EQ(search({50}, 50, 100, 500).best.percentage, 100);           // equal to the balance
  // Only the permission is checked here, since a first stake of 50 cannot fit a loss limit of 5
  // and the percentage would be 0.
  EXPECT_EQ(search({5}, 100, 10, 5).allowed, std::vector<bool>{true});  // equal to the loss limit
}

TEST(OptimalBaseUnit, ATableWithoutChipsFailsAfterTheLine) {
  FixedChips table({});
  AlwaysWins spins;
  SilentConsole console;
  EXPECT_THROW(Orvanta_Optimal_Base_Unit(table, spins, console, 100, 10, 50),
               std::invalid_argument);
  EXPECT_EQ(console.lines.size(), 1u);
}

// NaN or an amount that no run can be played with is refused before the
// line and before the table is asked; an infinite loss limit is no limit.
TEST(OptimalBaseUnit, ChecksTheAmountsFirst) {
  struct Case {
    const char* name;
    double initial_balance, goal, max_loss;
  };
  const double nan = std::nan("");
  // With a goal of 0.05 both chips are too large to be estimated, so the infinite balance has to
  // be refused by the check up front, not by a run.
  const Case kCases[] = {
      {"NaN balance", nan, 10, 50},
      {"NaN goal", 100, nan, 50},
      {"NaN loss limit", 100, 10, nan},
      {"infinite balance", HUGE_VAL, 0.05, 50},
      {"no goal and no loss limit", 100, HUGE_VAL, HUGE_VAL},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    FixedChips table({0.1, 1});
    AlwaysWins spins;
    SilentConsole console;
    EXPECT_THROW(
        Orvanta_Optimal_Base_Unit(table, spins, console, c.initial_balance, c.goal, c.max_loss),
        std::invalid_argument);
    EXPECT_TRUE(console.lines.empty());
    EXPECT_EQ(table.calls, 0);
  }
  // The finite goal still ends each run. The extra parentheses keep the comma inside the braces
  // from splitting the macro's arguments.
  EXPECT_EQ(search({1, 2}, 100, 5, HUGE_VAL).allowed, (std::vector<bool>{true, true}));
}

}  // namespace
}  // namespace orvanta
