// The ranking of `orvanta advise`, against the table of its README example
// (Stake_com's Instant Roulette in USD, balance 100, goal 10, loss limit 50).

#include "cli/advise_ranking.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/amount_format.h"

namespace orvanta::cli {
namespace {

// Every test here starts from these options and changes at most one member, so the figures
// expected below all rest on them.
AdviseOptions readme_example() {
  AdviseOptions options;
  options.amounts = {0, 100, 10, 50};
  options.choice.casino = "Stake_com";
  options.choice.table = "Instant Roulette";
  options.choice.currency = "USD";
  options.threads.threads = 2;
  return options;
}

// A line of the table as the command prints it, without its rank.
std::string line_of(const Advice& advice, const Group& group) {
  // The first member speaks for its whole group. That is sound only while all members print the
  // same figures, which PutsTheBetterChanceFirstThenTheCheaperAndTheUnplayableLast checks.
  const Choice& first = advice.choices[group.members.front()];
  std::string line = format_amount(first.base_unit) + " " + group.progs + " " + group.modes;
  // A choice that cannot be played shows its reason in place of the chance and the expected loss.
  if (!first.unplayable.empty()) return line + ": " + first.unplayable;
  // odds.won is a fraction of one, hence the factor 100.
  return line + " " + format_percentage(100 * first.odds.won) + " % " +
         format_amount(first.odds.expected_loss);
}

TEST(RankChoices, RanksTheReadmeExampleAsTheCommandPrintsIt) {
  const Advice advice = rank_choices(readme_example());
  // Eight chips, progs 2 to 8, two modes: every choice, none refused.
  EXPECT_EQ(advice.choices.size(), 8u * 7 * 2);
  EXPECT_TRUE(advice.refused.empty());
  // The 112 choices fold into 39 printed lines. The assertion is fatal because the rows below
  // index groups up to 38.
  ASSERT_EQ(advice.groups.size(), 39u);
  struct Row {
    std::size_t rank;  // from 1
    const char* line;
  };
  // A sample of the ranks, with both ends of the table. Rank 1 can be checked by hand: a chip of
  // 5.00 on ten streets stakes 50, a win returns 60 and reaches the goal, and a loss leaves 50,
  // the floor, where no further stake fits. One spin decides, so prog and mode make no difference:
  // 30 / 37 is 81.08 %, and (7 * 50 - 30 * 10) / 37 is 1.35. With 10.00 the first stake is already
  // the whole balance.
  constexpr Row kRows[] = {
      {1, "5.00 2 to 8 both modes 81.08 % 1.35"},
      {2, "1.00 4 Agressive 75.63 % 2.41"},
      {3, "1.00 4 Conservative 74.42 % 2.88"},
      {4, "0.20 8 Agressive 72.91 % 3.44"},
      {27, "0.20 5 both modes 60.04 % 3.66"},
      {35, "2.00 2 to 8 both modes 53.30 % 1.33"},
      {36, "1.00 5 to 8 both modes 35.04 % 0.93"},
      {37,
       "10.00 2 to 8 both modes: its first stake, 100.00, would take the balance below the "
       "loss floor"},
      {38,
       "20.00 2 to 8 both modes: its first stake, 200.00, would take the balance below the "
       "loss floor"},
      {39,
       "50.00 2 to 8 both modes: its first stake, 500.00, would take the balance below the "
       "loss floor"},
  };
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.line);
    EXPECT_EQ(line_of(advice, advice.groups[row.rank - 1]), row.line);
  }
}

TEST(RankChoices, PutsTheBetterChanceFirstThenTheCheaperAndTheUnplayableLast) {
  const Advice advice = rank_choices(readme_example());
  // Once set, a later playable choice is an error; this is how the loop proves that the unplayable
  // ones form the tail.
  bool unplayable_seen = false;
  for (std::size_t i = 0; i < advice.choices.size(); ++i) {
    const Choice& c = advice.choices[i];
    SCOPED_TRACE(format_amount(c.base_unit) + " prog " + std::to_string(c.prog) + " " + c.mode);
    if (!c.unplayable.empty()) {
      unplayable_seen = true;
    } else {
      EXPECT_FALSE(unplayable_seen) << "a playable choice after one that cannot be played";
    }
    // Comparing neighbours is enough to prove the order of the whole list. Unplayable choices are
    // left out, as they are ranked by no odds here.
    if (i > 0 && c.unplayable.empty()) {
      const Choice& before = advice.choices[i - 1];
      EXPECT_GE(before.odds.won, c.odds.won);
      // The tie is one of the exact doubles, not of the printed percentages, so two choices that
      // print alike may still be ordered by their chance.
      if (before.odds.won == c.odds.won) {
        EXPECT_LE(before.odds.expected_loss, c.odds.expected_loss);
      }
    }
    // Each choice stands in the group it names, which prints its figures.
    const Group& group = advice.groups.at(c.group);
    // Groups hold indices into choices, and each choice holds the index of its group; the two
    // directions have to agree.
    EXPECT_NE(std::find(group.members.begin(), group.members.end(), i), group.members.end());
    const Choice& first = advice.choices[group.members.front()];
    // Compared as formatted text, since a group gathers what prints alike and the doubles behind
    // it may differ in later digits.
    EXPECT_EQ(format_amount(first.base_unit), format_amount(c.base_unit));
    EXPECT_EQ(format_percentage(100 * first.odds.won), format_percentage(100 * c.odds.won));
    EXPECT_EQ(first.unplayable, c.unplayable);
  }
  // Without an unplayable choice in the example, the check on their place would pass without
  // testing anything.
  EXPECT_TRUE(unplayable_seen);
}

TEST(RankChoices, ListsTheChoicesAboveTheStateLimitAsRefusedAndRanksTheOthers) {
  AdviseOptions options = readme_example();
  // Low enough to refuse some choices of the two smallest chips and leave the rest. The limit
  // works on single choices: 0.10 with prog 4 is refused as Conservative but kept as Agressive.
  options.max_states = 3000;
  const Advice advice = rank_choices(options);
  struct Refused {
    double base_unit;
    long long prog;
    const char* mode;
  };
  // In the table's order of chips, progs and modes.
  constexpr Refused kRefused[] = {{0.1, 2, "Agressive"},    {0.1, 2, "Conservative"},
                                  {0.1, 3, "Agressive"},    {0.1, 3, "Conservative"},
                                  {0.1, 4, "Conservative"}, {0.2, 2, "Conservative"},
                                  {0.2, 4, "Conservative"}};
  // Fatal, because the loop uses the same index for both lists.
  ASSERT_EQ(advice.refused.size(), std::size(kRefused));
  for (std::size_t i = 0; i < advice.refused.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(advice.refused[i].base_unit, kRefused[i].base_unit);
    EXPECT_EQ(advice.refused[i].prog, kRefused[i].prog);
    EXPECT_EQ(advice.refused[i].mode, kRefused[i].mode);
    EXPECT_THAT(advice.refused[i].reason, ::testing::HasSubstr("more than 3000 states"));
  }
  // The 7 refused choices leave 105 of the 112, so none is both refused and ranked or lost on the
  // way.
  EXPECT_EQ(advice.choices.size(), 8u * 7 * 2 - std::size(kRefused));
  // The best line stays as it was without the limit, since no choice with the 5.00 chip is
  // refused.
  EXPECT_EQ(line_of(advice, advice.groups.front()), "5.00 2 to 8 both modes 81.08 % 1.35");
}

TEST(RankChoices, RefusesAmountsNoRunCanPlayBeforeAnyWork) {
  AdviseOptions options = readme_example();
  // Only the balance is spoilt; the other options stay playable, so the exception can be put down
  // to it.
  options.amounts.initial_balance = std::numeric_limits<double>::infinity();
  EXPECT_THROW(rank_choices(options), std::invalid_argument);
}

}  // namespace
}  // namespace orvanta::cli
