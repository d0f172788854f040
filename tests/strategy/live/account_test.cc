// The run's account never parts from the table's: chips that do not make
// the amount asked, a placement that lays less than the stake, a table that
// holds something else at the close of betting, and a street limit passed
// by what the chips lay all stop the run (or keep it from the round) before
// it settles on an account the table does not share.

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

enum class Refused { kNo, kBaseUnit, kRound };

bool contains(const Texts& texts, const std::string& prefix) {
  return std::any_of(texts.begin(), texts.end(),
                     [&](const std::string& text) { return text.starts_with(prefix); });
}

TEST(AccountTest, ChipsThatDoNotMakeTheAmountAreRefusedBeforeAnyIsLaid) {
  struct Case {
    const char* name;
    bool first_round;
    double amount;
    Combination answer;
    Refused refused;
    const char* message;
  };
  const Case kCases[] = {
      {"no chip makes the first stake",
       true,
       0.15,
       {},
       Refused::kBaseUnit,
       "base_unit 0.1 cannot be staked on this table: its chips for the stake of 0.15 per street "
       "make 0.00"},
      {"chips that make less, in round 4",
       false,
       0.3,
       {{0.25, 1}},
       Refused::kRound,
       "round 4: the table's chips for 0.30 per street make 0.25; the run stops, its account "
       "would part from the table's"},
      {"chips that make more",
       false,
       0.3,
       {{0.25, 1}, {0.1, 1}},
       Refused::kRound,
       "chips for 0.30 per street make 0.35"},
      {"chips for a negative amount",
       false,
       -0.05,
       {{0.05, 1}},
       Refused::kRound,
       "chips for -0.05 per street make 0.05"},
      {"a sum off by binary rounding makes the amount", false, 0.3, {{0.1, 3}}, Refused::kNo, ""},
      {"nothing for a negative amount", false, -0.05, {}, Refused::kNo, ""},
      {"a chip taken no times", false, 0.1, {{0.5, 0}, {0.1, 1}}, Refused::kNo, ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    FakeHost host;
    RunState state = run_state(host);
    state.first_round = c.first_round;
    state.spin = 4;
    host.table.combination = [&c](double) { return c.answer; };
    try {
      place_chips(state, c.amount);
      EXPECT_EQ(c.refused, Refused::kNo) << "not refused";
    } catch (const std::invalid_argument& error) {
      EXPECT_EQ(c.refused, Refused::kBaseUnit);
      EXPECT_THAT(error.what(), HasSubstr(c.message));
    } catch (const std::runtime_error& error) {
      EXPECT_EQ(c.refused, Refused::kRound);
      EXPECT_THAT(error.what(), HasSubstr(c.message));
    }
    if (c.refused != Refused::kNo) {
      EXPECT_EQ(host.log.texts(), Texts{"find_best_combination(" + fakes::num(c.amount) + ")"});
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
      {"0.014 is laid as 0.01", 0.014, std::nullopt,
       "base_unit 0.014 cannot be staked on this table: its chips lay 0.01 per street, 0.10 in "
       "all, less than the stake of 0.14",
       "result_check(2)"},
      {"0.125 is laid as 0.12", 0.125, std::nullopt,
       "its chips lay 0.12 per street, 1.20 in all, less than the stake of 1.25",
       "result_check(2)"},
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
    Texts want = first_round_until(c.last_call);
    if (want[want.size() - 2] == c.last_call) want.pop_back();
    EXPECT_EQ(host.log.texts(), want);
  }
}

// Round 1 lays one unit and loses on 20; round 2 repeats it, doubles it and
// asks for one unit more, which the table's chips do not make.
TEST(AccountTest, ChipsThatMakeAnotherAmountAtALaterLevelStopTheRunNamingTheRound) {
  FakeHost host;
  host.table.results = {5, 20, 20};
  int asked = 0;
  host.table.combination = [&asked](double amount) {
    return ++asked == 1 ? Combination{{amount, 1}} : Combination{{0.05, 1}};
  };
  try {
    Orvanta_Strategy(host.services, "Simulated Casino", "Simulated Roulette", 0.1, 100, 10, 50,
                     RunSettings{0, 0, 3, "Agressive"}, false);
    ADD_FAILURE() << "not refused";
  } catch (const std::invalid_argument&) {
    ADD_FAILURE() << "refused as if before the first round";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(),
                 "round 2: the table's chips for 0.10 per street make 0.05; the run stops, its "
                 "account would part from the table's");
  }
  const Texts texts = fold_triples(host.log.texts());
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts.back(), "find_best_combination(0.1)");
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "triples*10"), 1);
  EXPECT_FALSE(contains(texts, "save_data"));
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

// With a base unit of 0.016 the chips lay 0.02 per street for 0.016, and at
// Level 2 (prog 3) 0.06 for a stake of 0.048, which rounds to 0.05: at a
// street limit of 0.05 the round would lay more than the table takes.
TEST(AccountTest, WhatTheChipsLayIsHeldToTheStreetLimitBeforeTheRound) {
  FakeHost host;
  host.table.results = {5, 20, 20};
  host.table.max_street_value = 0.05;
  Orvanta_Strategy(host.services, "Stake_com", "Instant Roulette", 0.016, 100, 10, 50,
                   RunSettings{0, 0, 3, "Agressive"}, false);
  const Texts texts = fold_triples(host.log.texts());
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "triples*10"), 1);
  EXPECT_FALSE(contains(texts, "click_at_repeat"));
  ASSERT_TRUE(host.table.record);
  EXPECT_EQ(host.table.record->outcome, "Table Limit");
  EXPECT_EQ(host.table.record->balance, 99.8);
}

}  // namespace
}  // namespace orvanta::live_internal
