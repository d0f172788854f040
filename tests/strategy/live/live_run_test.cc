// Whole live runs against the scripted host: start-up, the pre-play hold,
// the loop and its tests, rounds with their host calls and waits, and the
// end of the run.

#include "strategy/live/live_run.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <filesystem>
#include <initializer_list>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "tests/fakes/fake_host.h"

namespace orvanta {
namespace {

using fakes::FakeHost;
using fakes::fold_triples;
using fakes::HostFailure;
using ::testing::AllOf;
using ::testing::HasSubstr;
using ::testing::StrEq;
using ::testing::ThrowsMessage;

using Texts = std::vector<std::string>;

const RunSettings kAgressive3{0, 0, 3, "Agressive"};

// The street numbers chips were laid on, per settled round.
std::vector<std::set<int>> streets_per_round(const Texts& texts) {
  // Starts with one empty set, so that chips laid before the first settlement have a set to go
  // into.
  std::vector<std::set<int>> rounds(1);
  for (const std::string& text : texts) {
    // result_check(1) also reads the opening observation and ends rounds that laid no chips; the
    // test for an empty set keeps both from adding one. An index therefore counts rounds with
    // chips: in the worked example index 2 is round 4, since round 3 only repeats and doubles.
    if (text == "result_check(1)" && !rounds.back().empty()) rounds.emplace_back();
    // The prefix is 16 characters long, and std::stoi stops at the first character after the
    // digits. A street clicked twice in a round, with 0.1 and then with 0.2, is one entry in the
    // set.
    if (text.starts_with("click_on_triple(")) rounds.back().insert(std::stoi(text.substr(16)));
  }
  // If the last round laid chips, its settlement has opened one more set, which stays empty.
  return rounds;
}

// Streets count from 1 here, as in the click_on_triple texts, while the pairs in the notes of the
// worked example count from 0: the pair (6, 1) is all_but(7, 2). The order of the two does not
// matter.
std::set<int> all_but(int a, int b) {
  std::set<int> s;
  for (int k = 1; k <= 12; ++k) {
    if (k != a && k != b) s.insert(k);
  }
  return s;
}

// The opening and the first five rounds, which both modes play alike:
// click_on_triple runs folded.
Texts opening_and_five_rounds() {
  // Per street, round 2 repeats 0.1, doubles it to 0.2 and adds 0.1, which makes 0.3; round 3
  // repeats 0.3 and doubles it to 0.6. Rounds 4 and 5 follow wins that moved the left-out streets,
  // and build 0.6 anew: 0.1, doubled to 0.2 and 0.4, then 0.2 from chips. The second number in
  // click_at_base_unit is the balance before the round's stake: 100, 99, 97.2, 98.4.
  return {
      "max_bets()", "is_light()", "LiveGraph(Live Stats,Orvanta,assets/Tavrin_logo.ico,100)",
      "update_graph(Orvanta,0)", "keep_alive()",
      // round 1, a stake of 1
      "can_I_bet()", "update_graph(Orvanta,1)", "keep_alive()", "click_at(683,384)", "sleep(0.01)",
      "click_at(683,384)", "sleep(0.5)", "result_check(1)", "sleep(0.5)", "result_check(2)",
      "find_best_combination(0.1)", "click_at_base_unit(0.1,100,100)", "triples*10",
      "bet_time_closed()", "can_I_bet()", "result_check(1)",
      // round 2, a stake of 3
      "can_I_bet()", "update_graph(Orvanta,3)", "keep_alive()", "click_at(683,384)", "sleep(0.01)",
      "click_at(683,384)", "click_at_repeat(100)", "sleep(0.4)", "click_at_double(100)",
      "sleep(0.2)", "find_best_combination(0.1)", "click_at_base_unit(0.1,99,100)", "triples*10",
      "bet_time_closed()", "can_I_bet()", "result_check(1)",
      // round 3, a stake of 6
      "can_I_bet()", "update_graph(Orvanta,6)", "keep_alive()", "click_at(683,384)", "sleep(0.01)",
      "click_at(683,384)", "click_at_repeat(100)", "sleep(0.4)", "click_at_double(100)",
      "bet_time_closed()", "can_I_bet()", "result_check(1)",
      // round 4, a stake of 6
      "can_I_bet()", "update_graph(Orvanta,6)", "keep_alive()", "click_at(683,384)", "sleep(0.01)",
      "click_at(683,384)", "find_best_combination(0.1)", "click_at_base_unit(0.1,97.2,100)",
      "triples*10", "click_at_double(100)", "sleep(0.2)", "click_at_double(100)", "sleep(0.2)",
      "find_best_combination(0.2)", "click_at_base_unit(0.2,97.2,100)", "triples*10",
      "bet_time_closed()", "can_I_bet()", "result_check(1)",
      // round 5, a stake of 6
      "can_I_bet()", "update_graph(Orvanta,6)", "keep_alive()", "click_at(683,384)", "sleep(0.01)",
      "click_at(683,384)", "find_best_combination(0.1)", "click_at_base_unit(0.1,98.4,100)",
      "triples*10", "click_at_double(100)", "sleep(0.2)", "click_at_double(100)", "sleep(0.2)",
      "find_best_combination(0.2)", "click_at_base_unit(0.2,98.4,100)", "triples*10",
      "bet_time_closed()", "can_I_bet()", "result_check(1)"};
}

// `head`, then `rest`.
Texts then(Texts head, std::initializer_list<std::string> rest) {
  head.insert(head.end(), rest);
  return head;
}

// The modes part in round 6, at a balance of 99.6. Agressive stakes 6 again and gains 1.2, which
// makes 100.8. Conservative stakes only 2, whose gain of 0.4 just restores the opening 100, and
// then stakes 1 per round up to its goal. The saved spin list ends one above the number of settled
// rounds: six rounds end in 7, eight in 9.
TEST(LiveRunTest, WorkedExampleInBothModes) {
  struct Case {
    const char* mode;
    // Counted from the opening balance of 100: a goal of 0.8 is met at 100.8, one of 0.4 at 100.4.
    double goal;
    std::vector<int> results;  // the opening observation, then one per round
    // The amount of the whole round, ten streets together: 6 is 0.6 on each street.
    std::vector<double> stakes;
    std::vector<double> balances;  // at the start of each round, then at the end
    Texts trace;                   // click_on_triple runs folded
  };
  // Round 1 observes the table and lays one unit; round 2 repeats it and
  // doubles to three units; round 3 repeats and doubles once. A round won
  // below the mark lays one unit, doubles, and lays the rest from chips.
  const Case kCases[] = {
      {"Agressive",
       0.8,
       {5, 20, 0, 0, 1, 36, 20, 1},
       {1, 3, 6, 6, 6, 6},
       {100, 99, 96, 97.2, 98.4, 99.6, 100.8},
       then(opening_and_five_rounds(),
            {// round 6, a stake of 6
             "can_I_bet()", "update_graph(Orvanta,6)", "keep_alive()", "click_at(683,384)",
             "sleep(0.01)", "click_at(683,384)", "find_best_combination(0.1)",
             "click_at_base_unit(0.1,99.6,100)", "triples*10", "click_at_double(100)", "sleep(0.2)",
             "click_at_double(100)", "sleep(0.2)", "find_best_combination(0.2)",
             "click_at_base_unit(0.2,99.6,100)", "triples*10", "bet_time_closed()", "can_I_bet()",
             "result_check(1)",
             // the end
             "update_graph(Orvanta,0)", "keep_alive()", "format_time(11)",
             "save_balance([0,1,2,3,4,5,7])", "save_balance([100,99,96,97.2,98.4,99.6,100.8])",
             "save_data()", "send_email(support@orvanta.example)", "run()"})},
      {"Conservative",
       0.4,
       {5, 20, 0, 0, 1, 36, 20, 1, 36, 20},
       {1, 3, 6, 6, 6, 2, 1, 1},
       {100, 99, 96, 97.2, 98.4, 99.6, 100, 100.2, 100.4},
       then(opening_and_five_rounds(),
            {// round 6, a stake of 2
             "can_I_bet()", "update_graph(Orvanta,2)", "keep_alive()", "click_at(683,384)",
             "sleep(0.01)", "click_at(683,384)", "find_best_combination(0.1)",
             "click_at_base_unit(0.1,99.6,100)", "triples*10", "click_at_double(100)", "sleep(0.2)",
             "bet_time_closed()", "can_I_bet()", "result_check(1)",
             // round 7, a stake of 1
             "can_I_bet()", "update_graph(Orvanta,1)", "keep_alive()", "click_at(683,384)",
             "sleep(0.01)", "click_at(683,384)", "find_best_combination(0.1)",
             "click_at_base_unit(0.1,100,100)", "triples*10", "bet_time_closed()", "can_I_bet()",
             "result_check(1)",
             // round 8, a stake of 1
             "can_I_bet()", "update_graph(Orvanta,1)", "keep_alive()", "click_at(683,384)",
             "sleep(0.01)", "click_at(683,384)", "find_best_combination(0.1)",
             "click_at_base_unit(0.1,100.2,100)", "triples*10", "bet_time_closed()", "can_I_bet()",
             "result_check(1)",
             // the end
             "update_graph(Orvanta,0)", "keep_alive()", "format_time(12)",
             "save_balance([0,1,2,3,4,5,6,7,9])",
             "save_balance([100,99,96,97.2,98.4,99.6,100,100.2,100.4])", "save_data()",
             "send_email(support@orvanta.example)", "run()"})},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.mode);
    FakeHost host;
    host.table.results.assign(c.results.begin(), c.results.end());
    Orvanta_Strategy(host.services, "Simulated Casino", "Simulated Roulette", 0.1, 100, c.goal, 50,
                     RunSettings{0, 0, 3, c.mode}, true);
    // The whole log is compared, so a host call or a wait that is added, dropped or moved fails
    // the test.
    EXPECT_EQ(fold_triples(host.log.texts()), c.trace);

    // Each refresh in play shows the coming stake over the series so far.
    ASSERT_EQ(host.graphs.updates.size(), c.stakes.size() + 2);
    // updates[0] is the opening refresh and the last entry the closing one, both with a stake of
    // 0, hence the shift by one and the two extra entries.
    for (std::size_t r = 0; r < c.stakes.size(); ++r) {
      EXPECT_EQ(host.graphs.updates[r + 1].stake, c.stakes[r]);
      // Compared as exact doubles: the balance must equal literals such as 97.2, so binary error
      // may not pile up from round to round.
      EXPECT_EQ(host.graphs.updates[r + 1].balances.back(), c.balances[r]);
    }
    ASSERT_TRUE(host.table.record);
    EXPECT_EQ(host.table.record->outcome, "Won");
    EXPECT_EQ(host.table.record->balance, c.balances.back());

    // Streets: observed (6, 1) left out; 0 keeps them; then 1 (street 0),
    // 36 (street 11) and 20 (street 6) move the pair to (1, 0), (0, 11) and
    // (11, 6). Round 3 laid no chips.
    const std::vector<std::set<int>> streets = streets_per_round(host.log.texts());
    // The five sets checked belong to rounds 1, 2, 4, 5 and 6; both modes see the same results up
    // to there, so one list serves both.
    EXPECT_EQ(streets[0], all_but(7, 2));
    EXPECT_EQ(streets[1], all_but(7, 2));
    EXPECT_EQ(streets[2], all_but(1, 2));
    EXPECT_EQ(streets[3], all_but(1, 12));
    EXPECT_EQ(streets[4], all_but(12, 7));
  }
}

TEST(LiveRunTest, PrePlayHoldMutesOnceAndSpeaksTwiceSevenSecondsApart) {
  FakeHost host;
  host.table.is_light_answers = {true, true, true, false};
  Orvanta_Strategy(host.services, "Simulated Casino", "Simulated Roulette", 0.1, 100, 10, 0.5,
                   kAgressive3, false);
  const std::vector<fakes::Call>& calls = host.log.calls();
  const Texts texts = host.log.texts();
  // Only the first true answer mutes and speaks; the next two merely make the run ask again. The 7
  // in format_time(7) is the time that passed on the fake's clock during the sleep.
  EXPECT_EQ(Texts(texts.begin(), texts.begin() + 10),
            (Texts{"max_bets()", "is_light()", "mute()", "speak_message()", "sleep(7)",
                   "speak_message()", "is_light()", "is_light()", "is_light()", "format_time(7)"}));
  // Entries 3 and 5 are the two speak_message() calls.
  EXPECT_DOUBLE_EQ(calls[5].at - calls[3].at, 7);
}

// A run without a round still closes in full: duration, balances, record and mail, in that order.
// Its only balance is saved under spin 1, one above the zero rounds settled.
TEST(LiveRunTest, NoRoundWhenTheFirstTestFails) {
  struct Case {
    const char* name;
    double base_unit, goal, max_loss, max_street;
    const char* outcome;
  };
  // With a loss limit of 0.5 the floor is 99.5, and a stake of 1.00 would leave 99. A base unit of
  // 1 per street is over the limit of 0.5, yet with nothing played the outcome is Tied, not Table
  // Limit. In the last row a stake rounded to 1.23 would make 98.77 + 1.23 = 100.00, which is not
  // over 100, and a round would start.
  constexpr Case kCases[] = {
      {"loss limit below one stake", 0.1, 10, 0.5, 100, "Tied"},
      {"base unit above the street limit", 1, 10, 50, 0.5, "Tied"},
      {"goal already met", 0.1, 0, 50, 100, "Won"},
      // The first stake, 10 x 0.1234, is not rounded: 98.77 + 1.234 > 100.
      // A base unit that is not whole cents is refused only when it is staked.
      {"loss limit just below the unrounded stake", 0.1234, 10, 1.23, 100, "Tied"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    FakeHost host;
    host.table.max_street_value = c.max_street;
    Orvanta_Strategy(host.services, "Simulated Casino", "Simulated Roulette", c.base_unit, 100,
                     c.goal, c.max_loss, kAgressive3, false);
    EXPECT_EQ(host.log.texts(),
              (Texts{"max_bets()", "is_light()", "format_time(0)", "save_balance([1])",
                     "save_balance([100])", "save_data()", "send_email(support@orvanta.example)"}));
    EXPECT_EQ(host.table.record->outcome, c.outcome);
  }
}

TEST(LiveRunTest, EveryOutcomeIsReached) {
  struct Case {
    const char* outcome;
    double goal, max_loss, max_street;
    std::vector<int> results;
    double balance;
  };
  // Won: 1 lies on a street that was bet on, and 100 + 0.2 meets the goal. Lost: at 99 the next
  // stake of 3 would leave 96, below the floor of 98, so the run ends before the floor is reached.
  // Table Limit: the next stake would be 0.3 per street, over 0.2.
  const Case kCases[] = {
      {"Won", 0.2, 50, 100, {5, 20, 1}, 100.2},
      {"Lost", 10, 2, 100, {5, 20, 0}, 99},
      {"Tied", 10, 0.5, 100, {}, 100},
      {"Table Limit", 10, 50, 0.2, {5, 20, 0}, 99},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.outcome);
    FakeHost host;
    host.table.max_street_value = c.max_street;
    host.table.results.assign(c.results.begin(), c.results.end());
    Orvanta_Strategy(host.services, "Simulated Casino", "Simulated Roulette", 0.1, 100, c.goal,
                     c.max_loss, kAgressive3, false);
    ASSERT_TRUE(host.table.record);
    EXPECT_EQ(host.table.record->outcome, c.outcome);
    // The report and the record must name the same outcome.
    EXPECT_EQ(host.table.report->outcome, c.outcome);
    EXPECT_EQ(host.table.record->balance, c.balance);
    // A result left over would mean that the run ended a round too early.
    EXPECT_TRUE(host.table.results.empty());
  }
}

// The script is that of the Agressive worked example, with live stats off. The calls that serve
// the window must be gone, the closing run() among them, and the run must still be won.
TEST(LiveRunTest, WithoutLiveStatsNoWindowIsMade) {
  FakeHost host;
  host.table.results = {5, 20, 0, 0, 1, 36, 20, 1};
  Orvanta_Strategy(host.services, "Simulated Casino", "Simulated Roulette", 0.1, 100, 0.8, 50,
                   kAgressive3, false);
  for (const std::string& text : host.log.texts()) {
    EXPECT_FALSE(text.starts_with("LiveGraph") || text.starts_with("update_graph") ||
                 text == "keep_alive()" || text == "run()")
        << text;
  }
  EXPECT_EQ(host.table.record->outcome, "Won");
}

// A table that answers at once: every false answer is waited out, half a
// second at a time, so that every round is placed and settled once.
TEST(LiveRunTest, SpinsAdvanceOnlyWithSettledRounds) {
  struct Case {
    const char* name;
    std::deque<bool> can_I_bet, bet_time_closed;
    Texts waited;  // the calls around the waits
  };
  // Won, lost, lost: the stake then passes 0.5 per street and the run ends.
  const Case kCases[] = {
      {"the table took no bet at once",
       {true, true, true, true, false, false},
       {},
       {"can_I_bet()", "sleep(0.5)", "can_I_bet()", "sleep(0.5)", "can_I_bet()",
        "update_graph(Orvanta,3)"}},
      {"the spin did not close at once",
       {},
       {true, true, false},
       {"bet_time_closed()", "sleep(0.5)", "bet_time_closed()", "can_I_bet()"}},
      {"the spin did not end at once",
       {true, true, true, false},
       {},
       {"bet_time_closed()", "can_I_bet()", "sleep(0.5)", "can_I_bet()", "result_check(1)"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    FakeHost host;
    host.table.max_street_value = 0.5;
    host.table.can_I_bet_answers = c.can_I_bet;
    host.table.bet_time_closed_answers = c.bet_time_closed;
    host.table.results = {5, 20, 1, 0, 0};
    Orvanta_Strategy(host.services, "Simulated Casino", "Simulated Roulette", 0.1, 100, 10, 50,
                     kAgressive3, true);
    const Texts texts = host.log.texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(),
                        "save_balance(" + fakes::list(std::vector<double>{0, 1, 2, 4}) + ")"),
              texts.end());
    EXPECT_NE(std::search(texts.begin(), texts.end(), c.waited.begin(), c.waited.end()),
              texts.end());
    ASSERT_EQ(host.table.saved_balances.size(), 1u);
    EXPECT_EQ(host.table.saved_balances[0], (std::vector<double>{100, 100.2, 99.2, 96.2}));
    EXPECT_EQ(host.table.record->outcome, "Table Limit");
    EXPECT_TRUE(host.table.results.empty());
  }
}

TEST(LiveRunTest, APausedRoundObservesAfreshAndLaysItsStakeFromChips) {
  struct Case {
    const char* name;
    const char* casino;
    const char* table;
    std::vector<int> observed_after_the_pause;
    Texts second;  // the paused second round, click_on_triple runs folded
  };
  // A paused round on a table that kept nothing to repeat: the whole stake
  // from chips.
  const Texts from_chips_after_a_closed_bet_time = {"can_I_bet()",
                                                    "click_at(683,384)",
                                                    "sleep(0.01)",
                                                    "click_at(683,384)",
                                                    "get_base_units()",
                                                    "click_at_base_unit(0.1,99,100)",
                                                    "bet_time_closed()",
                                                    "can_I_bet()",
                                                    "click_at(683,384)",
                                                    "sleep(0.01)",
                                                    "click_at(683,384)",
                                                    "can_I_bet()",
                                                    "sleep(0.5)",
                                                    "result_check(1)",
                                                    "sleep(0.5)",
                                                    "result_check(2)",
                                                    "find_best_combination(0.3)",
                                                    "click_at_base_unit(0.3,99,100)",
                                                    "triples*10",
                                                    "bet_time_closed()",
                                                    "can_I_bet()",
                                                    "result_check(1)"};
  const Case kCases[] = {
      // The table kept nothing to repeat: the whole stake from chips.
      {"another table: the stake from chips",
       "Simulated Casino",
       "Simulated Roulette",
       {7, 10},
       from_chips_after_a_closed_bet_time},
      {"Stake_us: the stake from chips",
       "Stake_us",
       "Pragmatic Roulette Classic",
       {7, 10},
       from_chips_after_a_closed_bet_time},
      // "Instant Roulette" repeats after a pause when the fresh observation
      // leaves out the streets that the repeated bets leave out...
      {"Instant Roulette, the same streets left out: repeated",
       "Stake_com",
       "Instant Roulette",
       {20, 5},
       {"can_I_bet()",
        "click_at(683,384)",
        "sleep(0.01)",
        "click_at(683,384)",
        "get_base_units()",
        "click_at_base_unit(0.1,99,100)",
        "click_at(683,384)",
        "sleep(0.01)",
        "click_at(683,384)",
        "can_I_bet()",
        "sleep(0.5)",
        "result_check(1)",
        "sleep(0.5)",
        "result_check(2)",
        "click_at_repeat(100)",
        "sleep(0.2)",
        "click_at_double(100)",
        "sleep(0.2)",
        "find_best_combination(0.1)",
        "click_at_base_unit(0.1,99,100)",
        "triples*10",
        "bet_time_closed()",
        "can_I_bet()",
        "result_check(1)"}},
      // ...and otherwise lays the stake from chips: repeating would lay
      // the old streets while the round is settled against the new ones.
      {"Instant Roulette, other streets left out: the stake from chips",
       "Stake_com",
       "Instant Roulette",
       {7, 10},
       {"can_I_bet()",
        "click_at(683,384)",
        "sleep(0.01)",
        "click_at(683,384)",
        "get_base_units()",
        "click_at_base_unit(0.1,99,100)",
        "click_at(683,384)",
        "sleep(0.01)",
        "click_at(683,384)",
        "can_I_bet()",
        "sleep(0.5)",
        "result_check(1)",
        "sleep(0.5)",
        "result_check(2)",
        "find_best_combination(0.3)",
        "click_at_base_unit(0.3,99,100)",
        "triples*10",
        "bet_time_closed()",
        "can_I_bet()",
        "result_check(1)"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    FakeHost host;
    host.table.max_street_value = 0.5;  // the second loss ends the run
    host.table.results = {5, 20, 0, c.observed_after_the_pause[0], c.observed_after_the_pause[1],
                          0};
    Orvanta_Strategy(host.services, c.casino, c.table, 0.1, 100, 10, 50,
                     RunSettings{1, 5, 3, "Agressive"}, false);
    const Texts folded = fold_triples(host.log.texts());
    // The second round starts after the first settlement.
    const auto begin = std::find(folded.begin(), folded.end(), "bet_time_closed()") + 3;
    EXPECT_EQ(Texts(begin, begin + static_cast<long>(c.second.size())), c.second);
    EXPECT_EQ(host.table.record->balance, 96);
  }
}

TEST(LiveRunTest, ABaseUnitThatWouldNeverEndTheRunIsRefusedBeforeTheHostIsAsked) {
  // A unit of 0 would stake nothing and leave the balance at 100, short of the goal at 110 and
  // above the floor at 50, round after round. HUGE_VAL stands for positive infinity here.
  for (const double base_unit : {0.0, -0.1, std::nan(""), HUGE_VAL}) {
    SCOPED_TRACE(base_unit);
    FakeHost host;
    EXPECT_THROW(Orvanta_Strategy(host.services, "Simulated Casino", "Simulated Roulette",
                                  base_unit, 100, 10, 50, kAgressive3, true),
                 std::invalid_argument);
    // Live stats are on in this call, so the empty log also shows that no window was made.
    EXPECT_EQ(host.log.texts(), Texts{});
  }
}

TEST(LiveRunTest, AmountsAndSettingsThatCouldNotEndTheRunAreRefusedBeforeTheTable) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  constexpr double kInf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* name;
    double base_unit, initial_balance, goal, max_loss;
    long long prog, pause_time;
    const char* message;
  };
  constexpr Case kCases[] = {
      {"NaN base unit", kNaN, kNaN, 10, 50, 3, 0, "base_unit must be a number, not NaN"},
      {"NaN balance", 0.1, kNaN, kNaN, 50, 3, 0, "initial_balance must be a number, not NaN"},
      {"NaN goal", 0.1, 100, kNaN, 50, 3, 0, "goal must be a number, not NaN"},
      {"NaN loss limit", 0.1, 100, 10, kNaN, 3, 0, "max_loss must be a number, not NaN"},
      {"NaN before an infinite base unit", kInf, 100, kNaN, 50, 3, 0, "goal must be a number"},
      {"stake rounds to nothing", 0.0001, 100, 10, 50, 3, 0, "rounds to 0.00"},
      {"chip rounds to nothing", 0.004, 100, 10, 50, 3, 0, "rounds to 0.00"},
      {"an eighth", 0.125, 100, 10, 50, 3, 0,
       "base_unit 0.125 is not a whole number of cents: the table's chips, counted in cents, "
       "cannot lay its stake"},
      {"a stake that would not be rounded", 0.1234, 100, 10, 1.24, 3, 0,
       "base_unit 0.1234 is not a whole number of cents"},
      {"infinite balance", 0.1, kInf, 10, 50, 3, 0, "initial_balance must be a finite amount"},
      {"both limits infinite", 0.1, 100, kInf, kInf, 3, 0, "cannot both be infinite"},
      {"prog 0", 0.1, 100, 10, 50, 0, 0, "prog must be at least 1, got 0"},
      {"negative prog", 0.1, 100, 10, 50, -2, 0, "prog must be at least 1, got -2"},
      {"pause beyond the seconds", 0.1, 100, 10, 50, 3, 1LL << 60, "pause_time"},
      {"pause below the seconds", 0.1, 100, 10, 50, 3, -(1LL << 60), "pause_time"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    FakeHost host;
    EXPECT_THAT(
        [&] {
          Orvanta_Strategy(host.services, "Simulated Casino", "Simulated Roulette", c.base_unit,
                           c.initial_balance, c.goal, c.max_loss,
                           RunSettings{1, c.pause_time, c.prog, "Agressive"}, true);
        },
        ThrowsMessage<std::invalid_argument>(HasSubstr(c.message)));
    EXPECT_EQ(host.log.texts(), Texts{});
  }
}

// The prog is known only once the file is read, so the environment has already been asked for
// APPDATA when the run is refused, while the host's log is still empty.
TEST(LiveRunTest, AProgOfZeroInTheSettingsFileIsRefusedOnceReadBeforeTheTable) {
  FakeHost host;
  host.env.write_settings(R"({"pause": "0", "prog": "0", "option_menu_mode": "Agressive"})");
  EXPECT_THROW(Orvanta_Strategy(host.services, "Simulated Casino", "Simulated Roulette", 0.1, 100,
                                10, 50, std::nullopt, false),
               std::invalid_argument);
  EXPECT_EQ(host.env.calls.front(), "get_variable(APPDATA)");
  EXPECT_EQ(host.log.texts(), Texts{});
}

// An infinite loss limit is no limit, an infinite goal is never reached;
// the negative infinities end the run before its first round.
TEST(LiveRunTest, InfiniteLimitsGiveTheAnswerTheirArithmeticGives) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* name;
    double goal, max_loss;
    long long prog;
    std::vector<int> results;
    const char* outcome;
    double balance;
  };
  // In the first row 1 + 3 + 6 + 12 + 24 = 46 leaves 54; the stake of 24 is 2.4 per street and
  // fits, the next doubling to 4.8 does not. In the second row the stake of 3 is allowed although
  // losing it brings 99 to exactly 96, so the floor may be touched but not passed. In the last row
  // both the floor and the street limit would be passed, and the outcome is Lost.
  const Case kCases[] = {
      // Lost rounds of 1, 3, 6, 12 and 24: only the street limit of 2.5 ends it.
      {"no loss limit", 10, kInf, 3, {5, 20, 0, 0, 0, 0, 0}, "Table Limit", 54},
      // Lost rounds of 1 and 3; a stake of 6 would pass the floor of 96.
      {"a goal never reached", kInf, 4, 3, {5, 20, 0, 0}, "Lost", 96},
      {"a goal already met", -kInf, 50, 3, {}, "Won", 100},
      {"a floor above every balance", 10, -kInf, 3, {}, "Tied", 100},
      // A prog far beyond a whole number's tenfold: the level-2 stake, in
      // doubles, passes the loss floor (and the street limit).
      {"a prog of 2^62", 10, 50, 1LL << 62, {5, 20, 0}, "Lost", 99},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    FakeHost host;
    host.table.max_street_value = 2.5;
    host.table.results.assign(c.results.begin(), c.results.end());
    Orvanta_Strategy(host.services, "Simulated Casino", "Simulated Roulette", 0.1, 100, c.goal,
                     c.max_loss, RunSettings{0, 0, c.prog, "Agressive"}, false);
    ASSERT_TRUE(host.table.record);
    EXPECT_EQ(host.table.record->outcome, c.outcome);
    EXPECT_EQ(host.table.record->balance, c.balance);
    EXPECT_TRUE(host.table.results.empty());
  }
}

// A loss limit above the balance, an infinite one included, is taken as the
// balance: the floor is zero. Stakes of 10, 20 and 40 are lost; the 80 that
// would follow is more than the 30 left, and the run ends "Lost". At or
// below the balance the limit is as given.
TEST(LiveRunTest, ALossLimitAboveTheBalanceIsTakenAsTheBalance) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  struct Case {
    double max_loss;
    long long rounds;
    double balance;
  };
  constexpr Case kCases[] = {{150, 3, 30}, {kInf, 3, 30}, {100, 3, 30}, {70, 3, 30}, {69, 2, 70}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.max_loss);
    FakeHost host;
    host.table.max_street_value = 1000;
    host.table.results = {5, 20};
    host.table.results.insert(host.table.results.end(), static_cast<std::size_t>(c.rounds), 0);
    Orvanta_Strategy(host.services, "Simulated Casino", "Simulated Roulette", 1, 100, 50,
                     c.max_loss, RunSettings{0, 0, 2, "Agressive"}, false);
    ASSERT_TRUE(host.table.record);
    EXPECT_EQ(host.table.record->outcome, "Lost");
    EXPECT_EQ(host.table.record->balance, c.balance);
    EXPECT_TRUE(host.table.results.empty());
  }
}

TEST(LiveRunTest, SettingsGivenDirectlyLeaveTheSettingsFileAlone) {
  FakeHost host;
  Orvanta_Strategy(host.services, "Simulated Casino", "Simulated Roulette", 0.1, 100, 10, 0.5,
                   kAgressive3, false);
  // The list is compared whole: only the support address was looked up, and APPDATA, the first
  // lookup when the settings come from the file, was not.
  EXPECT_EQ(host.env.calls, (Texts{"get_variable(ORVANTA_SUPPORT_ADDRESS)"}));
  EXPECT_FALSE(std::filesystem::exists(host.env.settings_file()));
}

TEST(LiveRunTest, NoSettingsReadsAndEmptiesTheSettingsFileFirst) {
  FakeHost host;
  // The file holds its numbers as strings, and with a pause of "0" it names no pause time.
  host.env.write_settings(R"({"pause": "0", "prog": "2", "option_menu_mode": "Agressive"})");
  host.table.max_street_value = 0.25;  // prog 2 stakes 0.2 per street at level 2, prog 3 0.3
  // 4 lies on the same street as the observed 5, which is left out, so round 1 loses 1.00; 0 loses
  // round 2. Under prog 3 the second stake would not fit the street limit and the run would end at
  // 99, so the 97 below proves that the 2 was read.
  host.table.results = {5, 20, 4, 0};
  Orvanta_Strategy(host.services, "Simulated Casino", "Simulated Roulette", 0.1, 100, 10, 50,
                   std::nullopt, false);
  // The file must still exist: std::filesystem::file_size throws for a path that does not.
  EXPECT_EQ(std::filesystem::file_size(host.env.settings_file()), 0u);
  EXPECT_EQ(host.env.calls.front(), "get_variable(APPDATA)");
  EXPECT_EQ(host.table.record->balance, 97);  // two lost rounds: 1.0, then 2.0
  EXPECT_EQ(host.table.record->outcome, "Table Limit");
}

// An empty variable counts as unset, so both give the default address. The loss limit of 0.5 ends
// each run before its first round, but the closing mail still goes out with its sender.
TEST(LiveRunTest, TheSenderAddressIsASetting) {
  struct Case {
    const char* name;
    std::optional<std::string> variable;
    const char* from;
  };
  const Case kCases[] = {
      {"unset", std::nullopt, "support@orvanta.example"},
      {"empty", "", "support@orvanta.example"},
      {"set", "help@casino.example", "help@casino.example"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    FakeHost host;
    // operator[] creates the entry, so the unset case must not touch the map; an empty string
    // there is the second case.
    if (c.variable) host.env.variables[kSupportAddressVariable] = *c.variable;
    Orvanta_Strategy(host.services, "Simulated Casino", "Simulated Roulette", 0.1, 100, 10, 0.5,
                     kAgressive3, false);
    EXPECT_EQ(host.table.from_addr, c.from);
  }
}

TEST(LiveRunTest, ASenderAddressThatIsNotOneAddressIsRefusedBeforeTheTable) {
  const char* const kCases[] = {"help@x\r\nBcc: victim@y", "help@x\nBcc: victim@y",
                                "help@x, other@y", "Help <help@x>, Other <other@y>"};
  for (const char* variable : kCases) {
    SCOPED_TRACE(variable);
    FakeHost host;
    host.env.variables[kSupportAddressVariable] = variable;
    EXPECT_THAT(
        [&] {
          Orvanta_Strategy(host.services, "Simulated Casino", "Simulated Roulette", 0.1, 100, 10,
                           0.5, kAgressive3, false);
        },
        ThrowsMessage<std::invalid_argument>(
            AllOf(HasSubstr("ORVANTA_SUPPORT_ADDRESS: "), HasSubstr("is not one e-mail address"))));
    EXPECT_EQ(host.log.texts(), Texts{});
    EXPECT_FALSE(host.table.report);
  }
}

TEST(LiveRunTest, TheRunTakesItsDurationAndDateFromTheClock) {
  // The fifth of March shows both the order, day before month, and the leading zeros.
  FakeHost host(ScreenSize{1920, 1080}, LocalDate{2026, 3, 5});
  // One true answer brings on the hold with its sleep of 7 seconds; no round follows, so nothing
  // else adds to the duration.
  host.table.is_light_answers = {true, false};
  Orvanta_Strategy(host.services, "Simulated Casino", "Simulated Roulette", 0.1, 100, 10, 0.5,
                   kAgressive3, false);
  EXPECT_EQ(host.table.record->formatted_date, "05/03/2026");
  // A cast to a reference throws std::bad_cast if the record holds another kind of duration, so a
  // wrong type fails the test.
  EXPECT_EQ(dynamic_cast<const fakes::FakeDuration&>(*host.table.record->total_time).seconds, 7);
}

TEST(LiveRunTest, AHostFailureEndsTheRunUnchangedAndSkipsTheRecords) {
  struct Case {
    const char* call;
    // The number of calls that succeed before the failing one. For result_check, 3 covers the
    // opening pair and round 1, so the settlement of round 2 fails. For save_balance, 1 lets the
    // spin list through and fails on the balances.
    int after;
  };
  constexpr Case kCases[] = {
      {"result_check", 3}, {"click_at_double", 0}, {"max_bets", 0}, {"save_balance", 1}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.call);
    FakeHost host;
    host.table.results = {5, 20, 0, 0, 1, 36, 20, 1};
    host.faults.fail_on = c.call;
    host.faults.fail_after = c.after;
    EXPECT_THAT(
        [&] {
          Orvanta_Strategy(host.services, "Simulated Casino", "Simulated Roulette", 0.1, 100, 0.8,
                           50, kAgressive3, true);
        },
        ThrowsMessage<HostFailure>(StrEq(std::string("host failed in ") + c.call)));
    // save_data() and the mail come after both save_balance() calls, so even the latest of these
    // failures leaves neither record nor report.
    EXPECT_FALSE(host.table.record);
    EXPECT_FALSE(host.table.report);
    const Texts texts = host.log.texts();
    // With live stats on, a finished run ends in run(); a failed one must not get that far.
    EXPECT_EQ(std::find(texts.begin(), texts.end(), "run()"), texts.end());
  }
}

// The first round starts only once the table takes bets, so no spin result
// is ever read before a bet was placed.
TEST(LiveRunTest, ASpinResultBeforeAnyBetEndsTheRunWithoutRecords) {
  FakeHost host;
  host.table.can_I_bet_answers = {false};
  host.table.results = {5, 20, 1};
  Orvanta_Strategy(host.services, "Simulated Casino", "Simulated Roulette", 0.1, 100, 0.2, 50,
                   kAgressive3, false);
  const Texts texts = host.log.texts();
  EXPECT_EQ(Texts(texts.begin(), texts.begin() + 6),
            (Texts{"max_bets()", "is_light()", "can_I_bet()", "sleep(0.5)", "can_I_bet()",
                   "click_at(683,384)"}));
  ASSERT_TRUE(host.table.record);
  EXPECT_EQ(host.table.record->outcome, "Won");
  EXPECT_EQ(host.table.record->balance, 100.2);
}

// Each loop counts its own waits: a table that moves after 3600 waits (30
// minutes) is played on; one more false answer ends the run, naming what
// the run waited for, and nothing is handed to the host.
TEST(LiveRunTest, ATableThatNeverMovesEndsTheRunAfterThirtyMinutes) {
  struct Case {
    const char* name;
    int can_I_bet_first;  // false answers of the round's first question
    int closed_first;     // false answers of the settlement's first question
    int open_after;       // false answers of the settlement's second question
    const char* message;  // empty: the run ends normally
  };
  const Case kCases[] = {
      {"betting opens after 3600 waits", 3600, 0, 0, ""},
      {"betting never opens", 3601, 0, 0, "the table did not take bets for 30 minutes"},
      {"betting closes after 3600 waits", 0, 3600, 0, ""},
      {"betting never closes", 0, 3601, 0, "the table did not close betting for 30 minutes"},
      {"the spin ends after 3600 waits", 0, 0, 3600, ""},
      {"the spin never ends", 0, 0, 3601, "the table did not end the spin for 30 minutes"},
      // Waits of different loops are not added up.
      {"3599 waits in each loop", 3599, 3599, 3599, ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    FakeHost host;
    host.table.can_I_bet_answers.assign(static_cast<std::size_t>(c.can_I_bet_first), false);
    host.table.can_I_bet_answers.push_back(true);
    host.table.can_I_bet_answers.insert(host.table.can_I_bet_answers.end(),
                                        static_cast<std::size_t>(c.open_after), false);
    host.table.bet_time_closed_answers.assign(static_cast<std::size_t>(c.closed_first), false);
    host.table.results = {5, 20, 1};
    const auto play = [&] {
      Orvanta_Strategy(host.services, "Simulated Casino", "Simulated Roulette", 0.1, 100, 0.2, 50,
                       kAgressive3, false);
    };
    if (*c.message == 0) {
      play();
      ASSERT_TRUE(host.table.record);
      EXPECT_EQ(host.table.record->outcome, "Won");
    } else {
      EXPECT_THAT(play, ThrowsMessage<std::runtime_error>(StrEq(c.message)));
      EXPECT_FALSE(host.table.record);
      const Texts texts = host.log.texts();
      EXPECT_EQ(std::count(texts.begin(), texts.end(), "sleep(0.5)"),
                3600 + (c.can_I_bet_first == 0 ? 2 : 0));  // the observation's two
      EXPECT_EQ(std::find(texts.begin(), texts.end(), "save_data()"), texts.end());
    }
  }
}

}  // namespace
}  // namespace orvanta
