// The run's account is what lies on the table: chips that do not make the
// first stake are refused before the first click, later chips are laid and
// counted as the host answered them, a table that holds something else at
// the close of betting stops the run before it settles, and a street limit
// passed by what the placement will lay keeps it from the round.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "strategy/live/internal/placement.h"
#include "strategy/live/live_run.h"
#include "tests/fakes/fake_host.h"
#include "tests/strategy/live/run_state_for_test.h"

namespace orvanta::live_internal {
namespace {

using fakes::FakeHost;
using fakes::fold_triples;
using fakes::run_state;
using ::testing::HasSubstr;
using ::testing::ThrowsMessage;

using Texts = std::vector<std::string>;
using Combination = std::vector<std::pair<double, long long>>;

// Only the first round's chips are refused, before any is laid; later the
// chips are laid as answered and what they made is what the round laid.
TEST(AccountTest, ChipsThatDoNotMakeTheAmountAreRefusedOnlyBeforeTheFirstClick) {
  struct Case {
    const char* name;
    bool first_round;
    double amount;
    Combination answer;
    const char* refusal;  // empty: laid
    double made;
  };
  const Case kCases[] = {
      {"no chip makes the first stake",
       true,
       0.15,
       {},
       "base_unit 0.1 cannot be staked on this table: its chips for the stake of 0.15 per street "
       "make 0.00",
       0},
      {"chips that make more of the first stake",
       true,
       0.1,
       {{0.1, 1}, {0.05, 1}},
       "its chips for the stake of 0.10 per street make 0.15",
       0},
      {"chips that make less, in round 4", false, 0.3, {{0.25, 1}}, "", 0.25},
      {"chips that make more", false, 0.3, {{0.25, 1}, {0.1, 1}}, "", 0.35},
      {"chips for a negative amount", false, -0.05, {{0.05, 1}}, "", 0.05},
      {"a sum off by binary rounding makes the amount", true, 0.3, {{0.1, 3}}, "", 0.3},
      {"nothing for a negative amount", false, -0.05, {}, "", 0},
      {"a chip taken no times", true, 0.1, {{0.5, 0}, {0.1, 1}}, "", 0.1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    FakeHost host;
    RunState state = run_state(host);
    state.first_round = c.first_round;
    state.spin = 4;
    host.table.combination = [&c](double) { return c.answer; };
    if (*c.refusal != 0) {
      EXPECT_THAT([&] { place_chips(state, c.amount); },
                  ThrowsMessage<std::invalid_argument>(HasSubstr(c.refusal)));
      EXPECT_EQ(host.log.texts(), Texts{"find_best_combination(" + fakes::num(c.amount) + ")"});
    } else {
      EXPECT_EQ(place_chips(state, c.amount), c.made);
    }
  }
}

// The observation and the first placement, up to its first host call.
Texts first_round_until(const std::string& last) {
  return {"max_bets()",  "is_light()",        "can_I_bet()", "click_at(683,384)",
          "sleep(0.01)", "click_at(683,384)", "sleep(0.5)",  "result_check(1)",
          "sleep(0.5)",  "result_check(2)",   last};
}

// Refused at the first placement, after the opening observation, with no
// host call added to the path of a run that goes on: the check reads the
// answer the placement gets anyway, or needs no answer at all.
TEST(AccountTest, ABaseUnitThatTheTableCannotStakeIsRefusedBeforeAnyChipIsLaid) {
  struct Case {
    const char* name;
    double base_unit;
    std::optional<Combination> answer;  // empty: one chip of exactly the amount
    const char* message;
    const char* last_call;
  };
  const Case kCases[] = {
      {"no chips make 0.15", 0.15, Combination{},
       "base_unit 0.15 cannot be staked on this table: its chips for the stake of 0.15 per "
       "street make 0.00",
       "find_best_combination(0.15)"},
      {"the chips make 0.10 of 0.15", 0.15, Combination{{0.1, 1}},
       "its chips for the stake of 0.15 per street make 0.10", "find_best_combination(0.15)"},
      // Not whole cents: refused before the table is asked anything.
      {"0.014 would be laid as 0.01", 0.014, std::nullopt,
       "base_unit 0.014 is not a whole number of cents", ""},
      {"0.125 would be laid as 0.12", 0.125, std::nullopt,
       "base_unit 0.125 is not a whole number of cents: the table's chips, counted in cents, "
       "cannot lay its stake",
       ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    FakeHost host;
    host.table.results = {5, 20};
    if (c.answer) host.table.combination = [&c](double) { return *c.answer; };
    EXPECT_THAT(
        [&] {
          Orvanta_Strategy(host.services, "Simulated Casino", "Simulated Roulette", c.base_unit,
                           100, 10, 50, RunSettings{0, 0, 3, "Agressive"}, false);
        },
        ThrowsMessage<std::invalid_argument>(HasSubstr(c.message)));
    Texts want;
    if (*c.last_call != 0) {
      want = first_round_until(c.last_call);
      if (want[want.size() - 2] == c.last_call) want.pop_back();
    }
    EXPECT_EQ(host.log.texts(), want);
  }
}

// Round 1 lays one unit and loses on 20; round 2 repeats it, doubles it and
// asks for one unit more, which the table's chips make as 0.05: 0.25 per
// street lie on the table, and that is what is debited and paid, while the
// rule's stake of 3.00 drives the progression. Round 3 lays 3.00 and wins.
TEST(AccountTest, ChipsThatMakeAnotherAmountLaterAreLaidAndCountedAsLaid) {
  FakeHost host;
  host.table.results = {5, 20, 20, 1, 4};
  int asked = 0;
  host.table.combination = [&asked](double amount) {
    return ++asked == 2 ? Combination{{0.05, 1}} : Combination{{amount, 1}};
  };
  Orvanta_Strategy(host.services, "Simulated Casino", "Simulated Roulette", 0.1, 100, 0.1, 50,
                   RunSettings{0, 0, 3, "Agressive"}, false);
  ASSERT_TRUE(host.table.record);
  EXPECT_EQ(host.table.saved_balances.at(0), (std::vector<double>{100, 99, 99.5, 100.1}));
  EXPECT_EQ(host.table.record->outcome, "Won");
  EXPECT_EQ(host.table.record->balance, 100.1);
}

// The run bets on all streets but 2 and 7 (numbered 1 to 12), 0.1 each.
StreetStakes laid_as_staked() {
  StreetStakes stakes{};
  for (std::size_t k = 0; k < stakes.size(); ++k) stakes[k] = (k == 1 || k == 6) ? 0 : 0.1;
  return stakes;
}

TEST(AccountTest, ATableThatHoldsAnotherStakeAtTheCloseOfBettingIsNotSettled) {
  struct Case {
    const char* name;
    std::size_t street;  // 0 to 11
    double holds;
    const char* message;  // empty: the run goes on
  };
  const Case kCases[] = {
      {"as staked", 0, 0.1, ""},
      {"a street short", 0, 0.05,
       "round 1: at the close of betting the table holds 0.05 on street 1, where the run staked "
       "0.10; the round is not settled, the run's account would part from the table's"},
      {"a street not bet on holds a chip", 1, 0.1,
       "holds 0.10 on street 2, where the run staked 0.00"},
      {"a street with a chip more", 11, 0.2, "holds 0.20 on street 12, where the run staked 0.10"},
  };
  // Won on 1, which reaches the goal of 0.2.
  FakeHost unaware;
  unaware.table.results = {5, 20, 1};
  Orvanta_Strategy(unaware.services, "Simulated Casino", "Simulated Roulette", 0.1, 100, 0.2, 50,
                   RunSettings{0, 0, 3, "Agressive"}, false);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    FakeHost host;
    host.table.results = {5, 20, 1};
    host.table.stakes = [&c] {
      StreetStakes stakes = laid_as_staked();
      stakes[c.street] = c.holds;
      return stakes;
    };
    try {
      Orvanta_Strategy(host.services, "Simulated Casino", "Simulated Roulette", 0.1, 100, 0.2, 50,
                       RunSettings{0, 0, 3, "Agressive"}, false);
      EXPECT_STREQ(c.message, "") << "not refused";
      // A table that tells what it holds, and holds the stake, changes nothing.
      EXPECT_EQ(host.log.texts(), unaware.log.texts());
    } catch (const std::runtime_error& error) {
      EXPECT_THAT(error.what(), HasSubstr(c.message));
      EXPECT_EQ(host.log.texts().back(), "bet_time_closed()");
    }
  }
}

// Round 2's top-up of 0.1 is answered with 0.2: 0.4 per street lie on the
// table for a stake of 0.3. Round 3 would repeat and double them, 0.8 per
// street for a stake of 0.6: at a street limit of 0.7 the run ends before
// it, as the table would not take them.
TEST(AccountTest, WhatThePlacementWillLayIsHeldToTheStreetLimitBeforeTheRound) {
  FakeHost host;
  host.table.results = {5, 20, 20, 20};
  host.table.max_street_value = 0.7;
  int asked = 0;
  host.table.combination = [&asked](double amount) {
    return ++asked == 2 ? Combination{{0.2, 1}} : Combination{{amount, 1}};
  };
  Orvanta_Strategy(host.services, "Stake_com", "Instant Roulette", 0.1, 100, 10, 50,
                   RunSettings{0, 0, 3, "Agressive"}, false);
  const Texts texts = fold_triples(host.log.texts());
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "click_at_repeat(100)"), 1);
  ASSERT_TRUE(host.table.record);
  EXPECT_EQ(host.table.record->outcome, "Table Limit");
  EXPECT_EQ(host.table.record->balance, 95);
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "result_check(1)"), 3);  // two rounds
}

}  // namespace
}  // namespace orvanta::live_internal
