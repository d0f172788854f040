// Street choice and the placement rule: the host calls each case makes, in
// order, with the waits between them.

#include "strategy/live/internal/placement.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/fakes/fake_host.h"
#include "tests/strategy/live/run_state_for_test.h"

namespace orvanta::live_internal {
namespace {

using fakes::FakeHost;
using fakes::fold_triples;
using fakes::run_state;

// Results count from 1 and streets from 0, three numbers to a street: 20 is (20 - 1) / 3 = 6, 10
// is 3, 22 is 7 and 28 is 9. Between observations position 1 holds the latest street and position
// 0 the other one.
TEST(UpdateLastTwoTest, MovesTheLatestStreetToPositionOne) {
  struct Case {
    Street before[2];
    int result;
    Street after[2];
  };
  constexpr Case kCases[] = {
      {{3, 7}, 20, {7, 6}},  // a new street: the older one drops out
      {{3, 7}, 10, {7, 3}},  // the older street again: the pair turns
      {{3, 7}, 22, {3, 7}},  // the latest street again
      {{3, 7}, 0, {3, 7}},   // zero changes nothing
      {{6, 1}, 28, {1, 9}},  // after an observation its latest street drops out first
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::to_string(c.before[0]) + "," + std::to_string(c.before[1]) + " + " +
                 std::to_string(c.result));
    EXPECT_EQ(update_last_two({c.before[0], c.before[1]}, c.result),
              (std::vector<Street>{c.after[0], c.after[1]}));
  }
}

// A pair that is not full throws, although 5 is an ordinary result of street 1. The caller must
// hold two streets before it updates them.
TEST(UpdateLastTwoTest, FewerThanTwoStreetsFail) {
  EXPECT_THROW(update_last_two({}, 5), std::out_of_range);
  EXPECT_THROW(update_last_two({4}, 5), std::out_of_range);
}

// The path without an observation: the pair is updated from state.result and the streets become
// the twelve less those two, in ascending order.
TEST(ChooseStreetsTest, UpdatesFromTheLatestResultBetweenObservations) {
  FakeHost host;
  RunState state = run_state(host);
  state.first_round = false;
  // Result 20 is street 6, so the pair {3, 7} from run_state turns into {7, 6}. Street 3 comes
  // back into the bet and 6 drops out of it.
  state.result = 20;
  choose_streets(state);
  EXPECT_EQ(state.last_two_strts_hit, (std::vector<Street>{7, 6}));
  EXPECT_EQ(state.streets, (std::vector<Street>{0, 1, 2, 3, 4, 5, 8, 9, 10, 11}));
  // No sleep and no result_check: on this path the result already in the state is enough.
  EXPECT_TRUE(host.log.texts().empty());

  // The second call starts from the pair the first one left: 10 is street 3, so {7, 6} becomes {6,
  // 3} and street 7 is bet on again.
  state.result = 10;
  choose_streets(state);
  EXPECT_EQ(state.last_two_strts_hit, (std::vector<Street>{6, 3}));
  EXPECT_EQ(state.streets, (std::vector<Street>{0, 1, 2, 4, 5, 7, 8, 9, 10, 11}));
}

// Either condition alone leads to an observation, so each pass of the loop sets just one of
// first_round and paused.
TEST(ChooseStreetsTest, ObservesAfreshOnTheFirstRoundAndAfterAPause) {
  for (const bool first_round : {true, false}) {
    SCOPED_TRACE(first_round ? "first round" : "paused");
    FakeHost host;
    RunState state = run_state(host);
    // Cleared here so that the expectation below shows choose_streets setting it; run_state starts
    // with it set.
    state.streets_chosen = false;
    state.first_round = first_round;
    state.paused = !first_round;
    state.result = 20;  // not used
    // The table shows 5 (street 1) and then 20 (street 6). The observed pair comes out latest
    // first, {6, 1}, the reverse of the order update_last_two keeps. Had the old result been used,
    // the pair would be {7, 6}.
    host.table.results = {5, 20};
    choose_streets(state);
    EXPECT_EQ(state.last_two_strts_hit, (std::vector<Street>{6, 1}));
    EXPECT_EQ(state.streets, (std::vector<Street>{0, 2, 3, 4, 5, 7, 8, 9, 10, 11}));
    EXPECT_TRUE(state.streets_chosen);
    // Half a second of waiting comes before each look, and the argument of result_check counts the
    // looks up from 1.
    EXPECT_EQ(host.log.texts(), (std::vector<std::string>{"sleep(0.5)", "result_check(1)",
                                                          "sleep(0.5)", "result_check(2)"}));
  }
}

// The first call returns normally with a pair that is too short; the failure appears only in the
// next round, when update_last_two needs two streets.
TEST(ChooseStreetsTest, AnObservationOfOneStreetLeavesTheNextUpdateFailing) {
  FakeHost host;
  RunState state = run_state(host);
  state.first_round = true;
  // Every one of the thirteen results is 14, which is street (14 - 1) / 3 = 4, so a second
  // distinct street does not turn up.
  host.table.results.assign(13, 14);
  choose_streets(state);
  // With first_round cleared the second call takes the update path instead of observing again.
  state.first_round = false;
  state.result = 1;
  EXPECT_THROW(choose_streets(state), std::out_of_range);
}

// The outer order is by chip and the inner one by street: a chip is selected once, then laid on
// each street as often as its count says, before the next chip is selected.
TEST(PlaceChipsTest, SelectsEachChipOnceAndLaysItCountTimesPerStreet) {
  FakeHost host;
  RunState state = run_state(host);
  state.balance = 97;
  state.streets = {0, 5};
  // Pairs of chip value and count in place of the fake's own combination. One 0.5 and two 0.1 make
  // the 0.7 per street that is asked for below.
  host.table.combination = [](double) {
    return std::vector<std::pair<double, long long>>{{0.5, 1}, {0.1, 2}};
  };
  place_chips(state, 0.7);
  // Streets 0 and 5 are the triples 1 and 6. The 0.1 chip goes 1, 1, 6, 6 and not 1, 6, 1, 6, and
  // a wait of 0.1 s follows every single click.
  EXPECT_EQ(
      host.log.texts(),
      (std::vector<std::string>{
          "find_best_combination(0.7)", "click_at_base_unit(0.5,97,100)", "click_on_triple(1)",
          "sleep(0.1)", "click_on_triple(6)", "sleep(0.1)", "click_at_base_unit(0.1,97,100)",
          "click_on_triple(1)", "sleep(0.1)", "click_on_triple(1)", "sleep(0.1)",
          "click_on_triple(6)", "sleep(0.1)", "click_on_triple(6)", "sleep(0.1)"}));
}

// A negative amount per street yields no chips from the fake, so no chip is selected and no street
// clicked. place_bet gets here when the stake is less than one unit: 0.5 / 10 - 0.1 = -0.05.
TEST(PlaceChipsTest, AnEmptyCombinationLaysNothing) {
  FakeHost host;
  RunState state = run_state(host);
  place_chips(state, -0.05);
  EXPECT_EQ(host.log.texts(), (std::vector<std::string>{"find_best_combination(-0.05)"}));
}

// How the stake is laid depends on repeat, double_, Level, prog and paused, on the casino and
// table, and on whether the streets are still those of the last round. Each row gives one such
// state and the full list of host calls it must produce.
TEST(PlaceBetTest, FollowsTheRuleOfTheProgressionState) {
  struct Case {
    const char* name;
    const char* casino;
    const char* table;
    long long prog;
    long long Level;
    // Both set means the last round lost, repeat alone means it won below the mark, and neither
    // means a series starts. double_ without repeat is no state of the progression, and place_bet
    // then calls nothing.
    bool repeat, double_, paused;
    double bet_amount;
    // The calls add up to bet_amount / 10 on each street. For 3.0 on Instant Roulette, repeat lays
    // 0.1, double makes it 0.2 and one more unit gives 0.3.
    std::vector<std::string> calls;
    // The pause observed other streets than the last round bet on.
    bool fresh_streets = false;
  };
  // One base unit of 0.1 on each of the ten streets. The ten clicks with their waits appear as the
  // single entry "triples*10", the form fold_triples gives them.
  const std::vector<std::string> one_unit = {"find_best_combination(0.1)",
                                             "click_at_base_unit(0.1,97,100)", "triples*10"};
  // Takes the first list by value, so one_unit stays as it is and can be used in many rows.
  auto then = [](std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  // Where repeat cannot be used, a loss at level 3 builds 0.6 per street anew: one unit is 0.1,
  // two doublings make 0.4 and chips of 0.2 fill the rest. With repeat, last round's 0.3 is
  // doubled once.
  const Case kCases[] = {
      {"prog 3 on Instant Roulette", "Stake_com", "Instant Roulette", 3, 2, true, true, false, 3.0,
       then({"click_at_repeat(100)", "sleep(0.2)", "click_at_double(100)", "sleep(0.2)"},
            one_unit)},
      {"prog 3 on Instant Roulette after a pause", "Stake_com", "Instant Roulette", 3, 2, true,
       true, true, 3.0,
       then({"click_at_repeat(100)", "sleep(0.2)", "click_at_double(100)", "sleep(0.2)"},
            one_unit)},
      {"prog 3 on Instant Roulette after a pause that changed the streets",
       "Stake_com",
       "Instant Roulette",
       3,
       2,
       true,
       true,
       true,
       3.0,
       {"find_best_combination(0.3)", "click_at_base_unit(0.3,97,100)", "triples*10"},
       true},
      {"prog 4 on another table",
       "Simulated Casino",
       "Simulated Roulette",
       4,
       2,
       true,
       true,
       false,
       4.0,
       {"click_at_repeat(100)", "sleep(0.4)", "click_at_double(100)", "sleep(0.2)",
        "click_at_double(100)", "sleep(0.2)"}},
      {"prog 4 on another table after a pause",
       "Simulated Casino",
       "Simulated Roulette",
       4,
       2,
       true,
       true,
       true,
       4.0,
       {"find_best_combination(0.4)", "click_at_base_unit(0.4,97,100)", "triples*10"}},
      {"prog 2",
       "Simulated Casino",
       "Simulated Roulette",
       2,
       2,
       true,
       true,
       false,
       2.0,
       {"click_at_repeat(100)", "sleep(0.4)", "click_at_double(100)", "sleep(0.2)"}},
      {"prog 3 on Stake_us", "Stake_us", "Pragmatic Roulette Classic", 3, 2, true, true, false, 3.0,
       then({"click_at_repeat(100)", "sleep(0.4)", "sleep(0.5)", "click_at_double(100)",
             "sleep(0.5)"},
            one_unit)},
      {"won below the mark, three units", "Simulated Casino", "Simulated Roulette", 3, 3, true,
       false, false, 3.0, then(then(one_unit, {"click_at_double(100)", "sleep(0.2)"}), one_unit)},
      {"won below the mark, four units on Stake_us", "Stake_us", "Instant Roulette", 3, 3, true,
       false, false, 4.0,
       then(one_unit, {"sleep(0.5)", "click_at_double(100)", "sleep(0.5)", "sleep(0.5)",
                       "click_at_double(100)", "sleep(0.5)"})},
      {"won below the mark, less than one unit", "Simulated Casino", "Simulated Roulette", 3, 3,
       true, false, false, 0.5, then(one_unit, {"find_best_combination(-0.05)"})},
      {"lost at level 3",
       "Simulated Casino",
       "Simulated Roulette",
       3,
       3,
       true,
       true,
       false,
       6.0,
       {"click_at_repeat(100)", "sleep(0.4)", "click_at_double(100)"}},
      {"lost at level 3 on Stake_us",
       "Stake_us",
       "Pragmatic Roulette Classic",
       3,
       3,
       true,
       true,
       false,
       6.0,
       {"click_at_repeat(100)", "sleep(0.4)", "click_at_double(100)"}},
      {"lost at level 3 on Instant Roulette after a pause",
       "Stake_com",
       "Instant Roulette",
       3,
       3,
       true,
       true,
       true,
       6.0,
       {"click_at_repeat(100)", "sleep(0.4)", "click_at_double(100)"}},
      {"lost at level 3 on Instant Roulette after a pause that changed the streets", "Stake_com",
       "Instant Roulette", 3, 3, true, true, true, 6.0,
       then(then(one_unit,
                 {"click_at_double(100)", "sleep(0.2)", "click_at_double(100)", "sleep(0.2)"}),
            {"find_best_combination(0.2)", "click_at_base_unit(0.2,97,100)", "triples*10"}),
       true},
      {"lost at level 3 on another table after a pause", "Simulated Casino", "Simulated Roulette",
       3, 3, true, true, true, 6.0,
       then(then(one_unit,
                 {"click_at_double(100)", "sleep(0.2)", "click_at_double(100)", "sleep(0.2)"}),
            {"find_best_combination(0.2)", "click_at_base_unit(0.2,97,100)", "triples*10"})},
      {"first round of a series", "Simulated Casino", "Simulated Roulette", 3, 1, false, false,
       false, 1.0, one_unit},
      {"a series after a pause on Stake_us: the whole stake from chips",
       "Stake_us",
       "Pragmatic Roulette Classic",
       3,
       3,
       false,
       false,
       true,
       6.0,
       {"find_best_combination(0.6)", "click_at_base_unit(0.6,97,100)", "triples*10"}},
      {"no such state",
       "Simulated Casino",
       "Simulated Roulette",
       3,
       2,
       false,
       true,
       false,
       3.0,
       {}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    FakeHost host;
    RunState state = run_state(host, c.casino, c.table);
    // Differs from the start balance of 100, so the middle argument of click_at_base_unit shows
    // that the current balance is passed.
    state.balance = 97;
    state.number.prog = c.prog;
    state.Level = c.Level;
    state.repeat = c.repeat;
    state.double_ = c.double_;
    state.paused = c.paused;
    state.bet_amount = c.bet_amount;
    // What the last settled round laid per street, which the repeat button
    // lays again: one base unit before Level 2, half the stake before a
    // higher Level.
    state.repeated_per_street = c.Level == 2 ? 0.1 : c.bet_amount / 20;
    // The usual case: the last round bet on the same streets, so the repeat button would lay the
    // chips where they belong.
    state.previous_streets = state.streets;
    // These ten hold 3 and 7 and lack 10 and 11, so repeating them would bet on the wrong streets.
    // The rows with this flag expect no click on repeat.
    if (c.fresh_streets) state.previous_streets = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    place_bet(state);
    EXPECT_EQ(fold_triples(host.log.texts()), c.calls);
  }
}

// The folded lists of the table above give only the number of clicks; this test fixes which
// triples they hit and in what order.
TEST(PlaceBetTest, ChipsGoToTheTenStreetsInAscendingOrder) {
  FakeHost host;
  RunState state = run_state(host);
  place_bet(state);
  std::vector<std::string> triples;
  // Chip selection and waits are passed over. Triples are streets plus one, so 4 and 8 are absent
  // because streets 3 and 7 are left out.
  for (const std::string& text : host.log.texts()) {
    if (text.starts_with("click_on_triple(")) triples.push_back(text);
  }
  EXPECT_EQ(triples, (std::vector<std::string>{"click_on_triple(1)", "click_on_triple(2)",
                                               "click_on_triple(3)", "click_on_triple(5)",
                                               "click_on_triple(6)", "click_on_triple(7)",
                                               "click_on_triple(9)", "click_on_triple(10)",
                                               "click_on_triple(11)", "click_on_triple(12)"}));
}

}  // namespace
}  // namespace orvanta::live_internal
