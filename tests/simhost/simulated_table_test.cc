// The embedded table: its cycle on the virtual clock, its chips, its money
// and its records.

#include "simhost/simulated_table.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "simhost/catalogue.h"
#include "simhost/virtual_clock.h"
#include "tests/fakes/time_zone.h"
#include "wheel/wheel.h"

namespace orvanta::simhost {
namespace {

using ::testing::AllOf;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StrEq;
using ::testing::ThrowsMessage;
using wheel::ScriptedSpins;

// One table: chips 0.01, 0.1, 0.25 and 0.5, at most 1.0 on a street.
const Catalogue& small_catalogue() {
  // The catalogue is parsed on the first call and then lives until the program ends, so tables may
  // go on using the returned reference. The third number of max_bets is the street limit that
  // max_street() reports.
  static const Catalogue catalogue = Catalogue::parse(R"({"casinos": {"Small": {"Table": {
      "max_bets": [0.01, 100, 1.0, 50], "chips": {"EUR": [0.01, 0.1, 0.25, 0.5]}}}}})");
  return catalogue;
}

// A table on the clock with a known history and scripted spins.
struct Fixture {
  // Fills in what a test left out. Without a given history the table would draw its opening
  // results from the wheel, and the scripted spins would be used up before play began. A balance
  // of 0 counts as not given and becomes 100, so a table with no money can't be made through this
  // constructor.
  explicit Fixture(std::vector<double> spins, SimulatedTableOptions options = {})
      : wheel(std::move(spins)) {
    if (!options.history) options.history = std::vector<int>{7, 8, 9};
    if (options.balance == 0) options.balance = 100;
    table = std::make_unique<SimulatedTable>(Catalogue::builtin(), wheel, clock, options);
  }

  // Takes the options as they stand, with no default history or balance, so callers must set both.
  // small_options() does.
  Fixture(const Catalogue& catalogue, std::vector<double> spins, SimulatedTableOptions options)
      : wheel(std::move(spins)) {
    table = std::make_unique<SimulatedTable>(catalogue, wheel, clock, options);
  }

  // Selects the chip worth `value` and lays one on each given street.
  void lay(double value, const std::vector<int>& streets) {
    // The chip is selected once and stays selected for every street that follows. A street named
    // twice gets two chips: lay(0.5, {3, 3}) puts 1.0 on street 3.
    table->click_at_base_unit(table->chip(value), table->balance(), 100);
    for (const int street : streets) table->click_on_triple(street);
  }

  // Lets the current spin's result come.
  void spin() {
    // Both calls are needed, in this order. The first moves the clock to the end of betting, the
    // second to the next opening, by which time the result is settled. can_I_bet() alone would
    // return at once while betting is open, and no spin would pass. This works only on a table
    // that waits for its phases.
    table->bet_time_closed();
    table->can_I_bet();
  }

  // The table works on this clock and this wheel, so both are declared before it: members are
  // destroyed in reverse order, and the table goes first.
  VirtualClock clock;
  ScriptedSpins wheel;
  std::unique_ptr<SimulatedTable> table;
};

// Casino and table must match the names in small_catalogue(). The one given result keeps the
// opening history from drawing on the scripted spins.
SimulatedTableOptions small_options() {
  SimulatedTableOptions options;
  options.casino = "Small";
  options.table = "Table";
  options.currency = "EUR";
  options.balance = 10;
  options.history = std::vector<int>{1};
  return options;
}

// A table whose refused clicks are only recorded, as a real table shows its
// message, for tests that look at what a refusal leaves.
SimulatedTableOptions recording_refusals(SimulatedTableOptions options = {}) {
  options.refusals_raise = false;
  return options;
}

TEST(SimulatedTable, WaitsOnTheClockThroughTheCycle) {
  Fixture f({20, 5});  // cycle: 25 s open, 10 s closed
  EXPECT_TRUE(f.table->can_I_bet());
  EXPECT_EQ(f.clock.now(), 0);
  EXPECT_TRUE(f.table->betting_open());

  EXPECT_TRUE(f.table->bet_time_closed());
  EXPECT_DOUBLE_EQ(f.clock.now(), 25);
  EXPECT_FALSE(f.table->betting_open());
  // At 25 s betting has closed, but the result comes only when the closed phase ends at 35 s.
  EXPECT_TRUE(f.table->spins().empty());

  f.clock.sleep(3);
  // The clock stands at 28 after the sleep, so this call waits the remaining 7 s to reach 35.
  EXPECT_TRUE(f.table->can_I_bet());
  EXPECT_DOUBLE_EQ(f.clock.now(), 35);
  ASSERT_EQ(f.table->spins().size(), 1u);
  EXPECT_EQ(f.table->spins()[0].result, 20);
  EXPECT_DOUBLE_EQ(f.table->spins()[0].time, 35);

  // The table's waits are its own time: the clock records only the sleep
  // that somebody else made.
  EXPECT_THAT(f.clock.sleeps(), ElementsAre(3));
  // Three entries, for can_I_bet, bet_time_closed and can_I_bet again. Reading betting_open() or
  // spins() adds none. An entry's time is when the call began, and waited is how far it moved the
  // clock.
  const auto& calls = f.table->calls();
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[1].operation, "bet_time_closed");
  EXPECT_DOUBLE_EQ(calls[1].time, 0);
  EXPECT_DOUBLE_EQ(calls[1].waited, 25);
  EXPECT_DOUBLE_EQ(calls[2].waited, 7);

  // Sleeping past a whole cycle settles the spin that came meanwhile.
  f.clock.sleep(40);
  EXPECT_EQ(f.table->spins().size(), 2u);
  EXPECT_THAT(f.table->history(), ElementsAre(7, 8, 9, 20, 5));
}

TEST(SimulatedTable, AnswersAtOnceWhenToldNotToWait) {
  SimulatedTableOptions options;
  // The questions now answer for the phase at the present moment and leave the clock alone. At 0 s
  // betting is open, and at 30 s it is closed, since the closed phase runs from 25 to 35.
  options.wait_for_phase = false;
  Fixture f({20}, options);
  EXPECT_FALSE(f.table->bet_time_closed());
  f.clock.sleep(30);
  EXPECT_FALSE(f.table->can_I_bet());
  EXPECT_TRUE(f.table->bet_time_closed());
  EXPECT_DOUBLE_EQ(f.clock.now(), 30);
}

// Answering at once, each spin draws its phases anew within their bounds,
// and the table says it takes bets only while the time to bet is left,
// though it lays chips until betting closes.
TEST(SimulatedTable, AnsweringAtOnceDrawsEachSpinsPhasesAndTakesBetsWithTimeLeft) {
  SimulatedTableOptions options = answering_at_once({}, 7);
  // Missed answers are switched off here, so a false from can_I_bet() can only mean that the time
  // to bet has run out or betting is closed.
  options.misses_one_in = 0;
  Fixture f(std::vector<double>(60, 1), options);
  std::set<double> spin_lengths;
  // The first betting phase starts with the clock at 0, so both marks start there.
  double opened = 0, last_taken = 0;
  bool was_open = true;
  int phases = 0;
  while (f.table->spins_settled() < 40) {
    const double now = f.clock.now();
    const bool taken = f.table->can_I_bet();
    const bool open = f.table->betting_open();
    EXPECT_EQ(f.table->bet_time_closed(), !open);
    if (taken) last_taken = now;
    // True at the first poll after the time to bet has run out: that poll comes 0.5 s after the
    // last one taken, the next a full second after it. Betting is still open then, so the chip
    // must be accepted.
    if (open && !taken && now - last_taken < 1) {
      f.lay(0.1, {1});  // too late for a round, not for a chip
      // Takes the chip back, so these probes leave no stake on the street when the spin settles.
      f.table->click_at_undo(f.table->balance(), 100);
    }
    if (was_open && !open) {
      ++phases;
      // Opening and closing are noticed only at polls half a second apart, so a measured phase can
      // differ from the drawn one by up to half a second.
      EXPECT_GE(now - opened, 32);
      EXPECT_LE(now - opened, 60.5);
      // Bets stop being taken 30 s before closing. Polling can see the last taken answer up to 0.5
      // s early and the closing up to 0.5 s late, which gives the range from 30 to 31.
      EXPECT_GE(now - last_taken, 30);
      EXPECT_LE(now - last_taken, 31);
    }
    if (!was_open && open) opened = now;
    was_open = open;
    f.clock.sleep(0.5);
  }
  EXPECT_GE(phases, 39);
  // Shows that the late chips and their undos were accepted; a refused one would have been
  // recorded, and would have raised as well.
  EXPECT_TRUE(f.table->refusals().empty());
  const std::deque<SpinOutcome>& spins = f.table->spins();
  // Starts at the second spin, because a length is the gap between two results: one closed phase's
  // end to the next, so a betting phase and a closed phase together.
  for (std::size_t i = 1; i < spins.size(); ++i) {
    const double length = spins[i].time - spins[i - 1].time;
    EXPECT_GE(length, 35);
    EXPECT_LE(length, 75);
    spin_lengths.insert(length);
  }
  // The set keeps distinct lengths, so a cycle drawn once and then reused would leave a single
  // entry.
  EXPECT_GE(spin_lengths.size(), 30u);
  // The same seed draws the same phases; another seed others.
  Fixture again(std::vector<double>(60, 1), answering_at_once({}, 7));
  Fixture other(std::vector<double>(60, 1), answering_at_once({}, 8));
  // This table is asked nothing on the way, and it keeps the missed answers that the first one
  // switched off. Its spins still fall at the same times, so the phases follow from the seed and
  // not from the questions asked.
  again.clock.sleep(spins.back().time);
  other.clock.sleep(spins.back().time);
  EXPECT_EQ(again.table->spins_settled(), f.table->spins_settled());
  EXPECT_EQ(again.table->spins().back().time, spins.back().time);
  EXPECT_NE(other.table->spins().back().time, spins.back().time);
}

// One answer in twenty is missed: false whatever the phase.
TEST(SimulatedTable, AnsweringAtOnceMissesOneAnswerInTwenty) {
  // The clock never moves in this loop, so betting stays open with time left and each false is a
  // missed answer. One in twenty of 4000 is 200, and the bounds leave 50 on either side.
  Fixture f(std::vector<double>(60, 1), answering_at_once({}, 7));
  int missed = 0;
  for (int i = 0; i < 4000; ++i) {
    if (!f.table->can_I_bet()) ++missed;
  }
  EXPECT_TRUE(f.table->betting_open());
  EXPECT_GT(missed, 150);
  EXPECT_LT(missed, 250);
  SimulatedTableOptions waiting = answering_at_once({}, 7);
  // A table that waits for its phase misses nothing. If one answer in twenty were still missed, a
  // hundred true answers in a row would come up in fewer than 1 run in 100.
  waiting.wait_for_phase = true;
  Fixture g(std::vector<double>(60, 1), waiting);
  for (int i = 0; i < 100; ++i) EXPECT_TRUE(g.table->can_I_bet());
}

TEST(SimulatedTable, RefusesPhasesThatCannotBeDrawn) {
  struct Case {
    const char* name;
    TableCycle cycle;
  };
  // Each row breaks one rule: 20 is below the least betting phase of 25, 5 is below the least
  // closed phase of 10, a time to bet of 25 leaves nothing of a 25 s phase, and -1 is below zero.
  const Case kCases[] = {
      {"a shorter most betting phase", {25, 10, 20, 0, 0, 0}},
      {"a shorter most closed phase", {25, 10, 0, 5, 0, 0}},
      {"a time to bet as long as the phase", {25, 10, 0, 0, 0, 25}},
      {"a negative time to bet", {25, 10, 0, 0, 0, -1}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    SimulatedTableOptions options;
    options.cycle = c.cycle;
    // The options are checked while the table is being made, so a bad cycle never reaches play.
    EXPECT_THROW(Fixture({1}, options), std::invalid_argument);
  }
}

TEST(SimulatedTable, ResultCheckCountsBackFromTheLatest) {
  Fixture f({20});
  // The history is 7, 8, 9 with the latest last, so 1 gives 9 and 3 gives 7. Position 4 lies
  // before the first result, and 0 is no position.
  EXPECT_EQ(f.table->result_check(1), 9);
  EXPECT_EQ(f.table->result_check(3), 7);
  EXPECT_THROW(f.table->result_check(4), std::out_of_range);
  EXPECT_THROW(f.table->result_check(0), std::out_of_range);
  f.spin();
  EXPECT_EQ(f.table->result_check(1), 20);
  EXPECT_EQ(f.table->result_check(2), 9);
}

TEST(SimulatedTable, WithoutAHistoryTheWheelFillsThirteenResults) {
  std::vector<double> spins;
  // The wheel gives 1 to 13 in that order, and the first drawn becomes the oldest result: position
  // 1 back is 13, position 13 back is 1.
  for (int i = 0; i < kOpeningHistory; ++i) spins.push_back(i + 1);
  ScriptedSpins wheel(spins);
  VirtualClock clock;
  SimulatedTable table(Catalogue::builtin(), wheel, clock, {});
  EXPECT_EQ(table.result_check(1), kOpeningHistory);
  EXPECT_EQ(table.result_check(kOpeningHistory), 1);

  ScriptedSpins bad({37});
  SimulatedTableOptions options;
  // An empty history is not the same as none: the table starts with no results and draws nothing,
  // so the 37 stays on the wheel for the first spin.
  options.history = std::vector<int>{};
  SimulatedTable strict(Catalogue::builtin(), bad, clock, options);
  // Sleeping only moves the time. The table catches up when it is next asked something, so the
  // result outside 0 to 36 surfaces in balance(), not in sleep().
  clock.sleep(35);
  EXPECT_THROW(strict.balance(), std::out_of_range);
}

TEST(SimulatedTable, PaysElevenToOneOnAHitStreet) {
  struct Case {
    const char* name;
    int result;
    double balance_after;
  };
  // Ten streets 1 to 10 with 0.1 each: 1.0 staked from 100.
  constexpr Case kCases[] = {
      {"street 2 hit: 1.2 back", 5, 100.2},
      {"street 10 hit", 30, 100.2},
      {"street 11 not bet on", 31, 99.0},
      {"zero", 0, 99.0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    Fixture f({static_cast<double>(c.result)});
    f.lay(0.1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    EXPECT_DOUBLE_EQ(f.table->balance(), 99.0);
    EXPECT_DOUBLE_EQ(f.table->on_street(2), 0.1);
    f.spin();
    // Compared exactly, not within a tolerance: ten stakes of 0.1 and a payout must leave no
    // rounding remainder in the balance.
    EXPECT_EQ(f.table->balance(), c.balance_after);
    EXPECT_EQ(f.table->on_street(2), 0);
    const SpinOutcome& outcome = f.table->spins().back();
    EXPECT_DOUBLE_EQ(outcome.staked, 1.0);
    EXPECT_EQ(outcome.balance, c.balance_after);
  }
}

TEST(SimulatedTable, BlackPaysEvenMoney) {
  // 2 is a black number and 1 a red one. The stake of 0.1 leaves 99.9; a win returns 0.2 and makes
  // it 100.1.
  Fixture black({2});
  black.table->click_on_black();  // the smallest chip is selected at first
  EXPECT_DOUBLE_EQ(black.table->on_black(), 0.1);
  black.spin();
  EXPECT_DOUBLE_EQ(black.table->balance(), 100.1);

  Fixture red({1});
  red.table->click_on_black();
  red.spin();
  EXPECT_DOUBLE_EQ(red.table->balance(), 99.9);
}

TEST(SimulatedTable, FindBestCombinationTakesTheFewestChips) {
  Fixture f({});
  SimulatedTableOptions options = small_options();
  Fixture small(small_catalogue(), {}, options);
  struct Case {
    const char* name;
    double amount;
    std::vector<std::pair<double, long long>> want;
  };
  const Case kCases[] = {
      {"0.3 is three tens, not 0.25 and five hundredths", 0.3, {{0.1, 3}}},
      {"0.86", 0.86, {{0.5, 1}, {0.25, 1}, {0.1, 1}, {0.01, 1}}},
      {"rounded to cents first", 0.2000001, {{0.1, 2}}},
      {"zero", 0, {}},
      {"negative", -0.2, {}},
      {"more than the table counts", 1e300, {}},
      {"not a number", std::nan(""), {}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const auto answer = small.table->find_best_combination(c.amount);
    ASSERT_EQ(answer.size(), c.want.size());
    for (std::size_t i = 0; i < answer.size(); ++i) {
      // The answer holds its chips through a general base type, so the value can be read only
      // after the cast.
      const auto* chip = dynamic_cast<const Chip*>(answer[i].chip.get());
      ASSERT_NE(chip, nullptr);
      EXPECT_EQ(chip->value(), c.want[i].first);
      EXPECT_EQ(answer[i].count, c.want[i].second);
    }
  }
  // The default table's smallest chip is 0.1: 0.05 cannot be made.
  EXPECT_TRUE(f.table->find_best_combination(0.05).empty());
  // The call is recorded with its amount even when no combination was found.
  EXPECT_EQ(f.table->calls().back().operation, "find_best_combination");
  EXPECT_EQ(f.table->calls().back().arguments, "0.05");

  // The chips of the answer select themselves.
  const auto answer = small.table->find_best_combination(0.25);
  small.table->click_at_base_unit(answer[0].chip, 10, 10);
  small.table->click_on_triple(12);
  EXPECT_DOUBLE_EQ(small.table->on_street(12), 0.25);
  // What counts is the type of the object, not its text: a duration reading "0.25" is refused
  // although a chip of that value exists.
  EXPECT_THROW(small.table->click_at_base_unit(std::make_shared<DurationText>("0.25"), 10, 10),
               std::invalid_argument);
  EXPECT_THROW(small.table->chip(0.2), std::invalid_argument);
}

TEST(SimulatedTable, RepeatDoubleAndUndo) {
  // Refusals are only recorded here, so the test can go on after clicks that the table turns down.
  Fixture f({20, 20}, recording_refusals());
  // Nothing settled yet: nothing to repeat, nothing to double.
  f.table->click_at_repeat(100);
  f.table->click_at_double(100);
  ASSERT_EQ(f.table->refusals().size(), 2u);
  EXPECT_EQ(f.table->balance(), 100);

  f.lay(0.1, {1, 2});
  f.lay(0.5, {1});
  f.spin();  // 20 is street 7: lost
  EXPECT_DOUBLE_EQ(f.table->balance(), 99.3);

  // Repeat lays the totals of each street, 0.1 + 0.5 = 0.6 on street 1 and 0.1 on street 2. That
  // costs 0.7 and leaves 98.6. The first double costs another 0.7, down to 97.9, and the second
  // 1.4, down to 96.5.
  f.table->click_at_repeat(100);
  EXPECT_DOUBLE_EQ(f.table->on_street(1), 0.6);
  EXPECT_DOUBLE_EQ(f.table->on_street(2), 0.1);
  f.table->click_at_double(100);
  EXPECT_DOUBLE_EQ(f.table->on_street(1), 1.2);
  EXPECT_DOUBLE_EQ(f.table->on_street(2), 0.2);
  EXPECT_DOUBLE_EQ(f.table->balance(), 97.9);
  f.table->click_at_double(100);
  EXPECT_DOUBLE_EQ(f.table->on_street(1), 2.4);
  EXPECT_DOUBLE_EQ(f.table->balance(), 96.5);

  // Undo takes back one action at a time: the second double, the first,
  // then the repeat; then there is nothing left to take back.
  f.table->click_at_undo(0, 100);
  EXPECT_DOUBLE_EQ(f.table->on_street(1), 1.2);
  f.table->click_at_undo(0, 100);
  f.table->click_at_undo(0, 100);
  EXPECT_EQ(f.table->on_street(1), 0);
  EXPECT_DOUBLE_EQ(f.table->balance(), 99.3);
  f.table->click_at_undo(0, 100);
  EXPECT_EQ(f.table->refusals().back().reason, "nothing laid to take back");

  // Repeat remembers the last spin that had bets, across spins without.
  f.spin();
  f.table->click_at_repeat(100);
  EXPECT_DOUBLE_EQ(f.table->on_street(1), 0.6);
}

TEST(SimulatedTable, RefusesWhatPassesTheStreetLimitTheBalanceOrTheClosedBetting) {
  SimulatedTableOptions options = recording_refusals(small_options());
  Fixture f(small_catalogue(), {4}, options);
  EXPECT_EQ(f.table->max_street(), 1.0);
  // Two chips bring the street to exactly 1.0, which is allowed. The third would make 1.5 and is
  // refused, so 1.0 is paid and not 1.5.
  f.lay(0.5, {3, 3, 3});
  EXPECT_DOUBLE_EQ(f.table->on_street(3), 1.0);
  EXPECT_DOUBLE_EQ(f.table->balance(), 9.0);
  ASSERT_EQ(f.table->refusals().size(), 1u);
  EXPECT_EQ(f.table->refusals()[0].operation, "click_on_triple");
  EXPECT_EQ(f.table->refusals()[0].reason, "street 3 would pass the table's limit of 1.0");

  // A double that would pass the limit on one street is refused whole.
  f.lay(0.25, {4});
  // Street 3 would go from 1.0 to 2.0. Street 4 could take its double to 0.5, but it stays at
  // 0.25, since a double is laid on every street or on none.
  f.table->click_at_double(10);
  EXPECT_DOUBLE_EQ(f.table->on_street(4), 0.25);
  EXPECT_DOUBLE_EQ(f.table->balance(), 8.75);
  EXPECT_EQ(f.table->refusals().size(), 2u);

  f.table->bet_time_closed();
  f.table->click_on_triple(5);
  // Once betting is closed the undo is refused too, so the 1.25 already laid stays on the table
  // for the spin.
  f.table->click_at_undo(8.75, 10);
  EXPECT_EQ(f.table->refusals().back().reason, "betting is closed");
  EXPECT_EQ(f.table->on_street(5), 0);
  EXPECT_DOUBLE_EQ(f.table->balance(), 8.75);

  f.table->can_I_bet();  // 4 is on street 2: all lost
  EXPECT_DOUBLE_EQ(f.table->balance(), 8.75);

  SimulatedTableOptions poor = recording_refusals(small_options());
  poor.balance = 0.3;
  Fixture g(small_catalogue(), {}, poor);
  // The first chip leaves 0.05 of the 0.3, which cannot pay for the second.
  g.lay(0.25, {1, 2});
  EXPECT_DOUBLE_EQ(g.table->balance(), 0.05);
  EXPECT_THAT(g.table->refusals().back().reason, HasSubstr("does not cover"));
  // A street outside 1 to 12 raises even on a table that only records refusals: it is an invalid
  // argument, not a click that the table turned down.
  EXPECT_THROW(g.table->click_on_triple(13), std::out_of_range);
  EXPECT_THROW(g.table->click_on_triple(0), std::out_of_range);
}

// By default a refused click raises, after it was recorded and changed
// nothing: the caller cannot carry on as if the table had taken it.
TEST(SimulatedTable, ARefusedClickRaisesNamingTheClickTheRoundAndTheReason) {
  struct Case {
    const char* name;
    // Preparation and click are kept apart, so that only the last click is expected to raise; an
    // exception during preparation fails the test.
    std::function<void(Fixture&)> before;
    std::function<void(Fixture&)> click;
    const char* message;
  };
  const Case kCases[] = {
      {"repeat before any settled bets", [](Fixture&) {},
       [](Fixture& f) { f.table->click_at_repeat(10); },
       "the table refused click_at_repeat in round 1: no settled bets to repeat"},
      {"double of an empty table", [](Fixture&) {},
       [](Fixture& f) { f.table->click_at_double(10); },
       "the table refused click_at_double in round 1: no bets on the table to double"},
      {"a double above the street limit",
       [](Fixture& f) {
         // Street 3 holds 0.75 and would reach 1.5, while street 4 would just reach 1.0. The
         // remaining 8.75 covers the 1.25 that a double costs, so the limit is the only ground for
         // refusal.
         f.lay(0.5, {3, 4});
         f.lay(0.25, {3});
       },
       [](Fixture& f) { f.table->click_at_double(10); },
       "the table refused click_at_double in round 1: street 3 would pass the table's limit of "
       "1.0"},
      {"a repeat the balance does not cover, in the second round",
       [](Fixture& f) {
         f.lay(0.5, {1, 2, 3, 4, 5, 6, 7, 8});  // 4.0 lost on result 36
         f.spin();
         // The balance goes from 10 to 6.0 in the first round and to 3.5 here. Repeating the 4.0
         // would bring streets 1 to 5 to 1.0, which the limit allows, so the balance alone
         // decides.
         f.lay(0.5, {1, 2, 3, 4, 5});  // 2.5 more
       },
       [](Fixture& f) { f.table->click_at_repeat(10); },
       "the table refused click_at_repeat in round 2: the balance of 3.5 does not cover 4.0"},
      {"a chip after betting closed", [](Fixture& f) { f.table->bet_time_closed(); },
       [](Fixture& f) { f.table->click_on_triple(5); },
       "the table refused click_on_triple in round 1: betting is closed"},
      {"an undo of nothing", [](Fixture&) {}, [](Fixture& f) { f.table->click_at_undo(10, 10); },
       "the table refused click_at_undo in round 1: nothing laid to take back"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Fixture f(small_catalogue(), {36, 36}, small_options());
    c.before(f);
    // Read after the preparation, so the comparisons below show what the refused click itself
    // changed.
    const double balance = f.table->balance();
    const double on_street_3 = f.table->on_street(3);
    EXPECT_THAT([&] { c.click(f); }, ThrowsMessage<std::runtime_error>(StrEq(c.message)));
    EXPECT_EQ(f.table->refusal_count(), 1);
    EXPECT_EQ(f.table->balance(), balance);
    EXPECT_EQ(f.table->on_street(3), on_street_3);
  }
}

TEST(SimulatedTable, TellsWhatLiesOnItsStreetsWithoutRecordingACall) {
  Fixture f(small_catalogue(), {20}, small_options());
  f.lay(0.25, {1});
  f.lay(0.1, {12, 12});
  const long long calls = f.table->call_count();
  const std::optional<StreetStakes> stakes = f.table->stakes_on_streets();
  ASSERT_TRUE(stakes.has_value());
  StreetStakes want{};
  // The array counts from 0 and the streets from 1, so street 12 is at index 11. Its two chips of
  // 0.1 make 0.2.
  want[0] = 0.25;
  want[11] = 0.2;
  EXPECT_EQ(*stakes, want);
  EXPECT_EQ(f.table->call_count(), calls);
  f.spin();
  // After the spin the answer is still present, with a zero for every street, and not an empty
  // optional.
  EXPECT_EQ(f.table->stakes_on_streets(), StreetStakes{});
}

TEST(SimulatedTable, IsLightCanBeScriptedAndTheRestIsRecorded) {
  SimulatedTableOptions options;
  options.light = light_for_first(2);
  Fixture f({}, options);
  EXPECT_TRUE(f.table->is_light());
  EXPECT_TRUE(f.table->is_light());
  EXPECT_FALSE(f.table->is_light());
  f.table->mute();
  f.table->speak_message();
  f.table->click_at(683, 384);
  const auto& calls = f.table->calls();
  // Three questions about the light and three actions, in the order they were made; chip and
  // coordinate clicks go into the same record.
  ASSERT_EQ(calls.size(), 6u);
  EXPECT_EQ(calls[0].answer, "true");
  EXPECT_EQ(calls[2].answer, "false");
  EXPECT_EQ(calls[3].operation, "mute");
  EXPECT_EQ(calls[4].operation, "speak_message");
  EXPECT_EQ(calls[5].operation, "click_at");
  EXPECT_EQ(calls[5].arguments, "683.0, 384.0");
}

// However long the table plays, it keeps only its latest calls, refusals,
// spins and results, and counts them all.
TEST(SimulatedTable, KeepsOnlyTheLatestEntriesOfALongPlay) {
  SimulatedTableOptions options = recording_refusals();
  options.kept_entries = 4;
  Fixture f(std::vector<double>(20, 5), options);
  // Each turn records two calls, 20 in all. The last four are click_at 8, undo, click_at 9, undo,
  // so index 2 holds "9.0, 0.0". Of the ten refusals four are kept and six let go.
  for (int i = 0; i < 10; ++i) {
    f.table->click_at(i, 0);
    f.table->click_at_undo(100, 100);  // refused: nothing laid
  }
  EXPECT_EQ(f.table->call_count(), 20);
  ASSERT_EQ(f.table->calls().size(), 4u);
  EXPECT_EQ(f.table->calls()[2].arguments, "9.0, 0.0");
  EXPECT_EQ(f.table->refusal_count(), 10);
  EXPECT_EQ(f.table->refusals().size(), 4u);
  EXPECT_EQ(f.table->log().refusals_let_go(), 6);

  // One sleep over twenty cycles of 35 s. The twentieth result falls exactly at its end, and the
  // next question settles them all.
  f.clock.sleep(35 * 20);
  EXPECT_EQ(f.table->spins_settled(), 20);
  EXPECT_EQ(f.table->spins().size(), 4u);
  // Spins keep their number from the start of play, even after earlier ones were dropped.
  EXPECT_EQ(f.table->spins().back().number, 20);
  // The history keeps 13 results more than the other lists, 17 of the 23 it was given, so the
  // opening length can still be looked back on.
  EXPECT_EQ(f.table->history().size(), 4u + kOpeningHistory);
  EXPECT_EQ(f.table->result_check(1), 5);
}

// Gives each test a folder path of its own and removes whatever was written there afterwards.
class TableRecords : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test's name and a random number keep runs at the same time out of each other's folder.
    // The path is only chosen and cleared here, not created, so a table given this folder has to
    // make it itself.
    dir_ = std::filesystem::temp_directory_path() /
           ("orvanta-table-records-" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
            std::to_string(std::random_device{}()));
    std::filesystem::remove_all(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  static std::string read(const std::filesystem::path& file) {
    // Read in binary, so that line ends arrive unchanged: the e-mail checks look for \r\n and the
    // CSV checks for a bare \n.
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  std::filesystem::path dir_;
};

TEST_F(TableRecords, FormatTimeGivesHoursMinutesAndSeconds) {
  Fixture f({});
  struct Case {
    long long seconds;
    const char* text;
  };
  // 125 is 2 minutes and 5 seconds. 360061 is 100 hours, 1 minute and 1 second: hours do not wrap
  // into days and may take more than two digits.
  constexpr Case kCases[] = {
      {0, "00:00:00"}, {125, "00:02:05"}, {3600, "01:00:00"}, {360000 + 61, "100:01:01"}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    const auto value = f.table->format_time(c.seconds);
    const auto* text = dynamic_cast<const DurationText*>(value.get());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), c.text);
  }
  EXPECT_THROW(f.table->format_time(-1), std::invalid_argument);
}

TEST_F(TableRecords, WritesTheRunRecordTheBalancesAndTheEmail) {
  // The run's start is the virtual clock's: its day at local midnight.
  const test_support::ScopedTimeZone utc("UTC0");
  SimulatedTableOptions options;
  options.casino = "Stake_com";
  options.table = "Instant Roulette";
  options.to_addr = "user@example.org";
  options.out_dir = dir_;
  Fixture f({}, options);
  const auto duration = f.table->format_time(125);
  // The two calls belong together: whole numbers are the spins, decimals the balances, and they
  // are paired by position. Spin 3 thus gets 100.2.
  f.table->save_balance(std::vector<long long>{0, 1, 3});
  f.table->save_balance(std::vector<double>{100, 99, 100.2});
  f.table->save_data({"05/03/2026", 0.1, 100, 10, 100.2, "Table Limit", duration});
  f.table->save_data({"06/03/2026", 0.1, 100, 10, 110.4, "Won", duration});
  f.table->send_email({"Won", 0.1, 100, 110.4, 10, duration}, "support@example.net");
  f.table->send_email({"Lost", 0.1, 100, 50.5, 10, duration}, "support@example.net");

  // Both rows carry run id 1, because the id belongs to the table's run and not to a single save.
  EXPECT_EQ(read(dir_ / "runs.csv"),
            "run_id,seed,casino,table,currency,base_unit,initial_balance,goal,max_loss,prog,mode,"
            "pause,pause_time,live_stats,light,clock,rounds,date,started,strategy,balance,outcome,"
            "duration\n"
            "1,,Stake_com,Instant Roulette,USD,0.1,100.0,10.0,,,,,,,,,0,05/03/2026,"
            "2026-01-01T00:00:00+00:00,Orvanta,100.2,Table Limit,00:02:05\n"
            "1,,Stake_com,Instant Roulette,USD,0.1,100.0,10.0,,,,,,,,,0,06/03/2026,"
            "2026-01-01T00:00:00+00:00,Orvanta,110.4,Won,00:02:05\n");
  // A point a row: the spin and the balance at it.
  EXPECT_EQ(read(dir_ / "balances.csv"),
            "run_id,position,spin,balance\n1,0,0,100.0\n1,1,1,99.0\n1,2,3,100.2\n");
  const std::string email = read(dir_ / "email-1.eml");
  EXPECT_THAT(email, HasSubstr("From: support@example.net\r\nTo: user@example.org\r\n"));
  EXPECT_THAT(email, HasSubstr("Subject: Orvanta on Stake_com / Instant Roulette: Won\r\n"));
  // Amounts as money, two decimals and the currency, where the record has
  // the host's value.
  EXPECT_THAT(email, HasSubstr("Final balance: 110.40 USD\r\n"));
  EXPECT_THAT(email, HasSubstr("Base unit: 0.10 USD\r\n"));
  EXPECT_THAT(email, HasSubstr("Initial balance: 100.00 USD\r\n"));
  EXPECT_THAT(email, HasSubstr("Goal: 10.00 USD\r\n"));
  EXPECT_THAT(email, HasSubstr("Duration: 00:02:05\r\n"));
  // The e-mail's Date is the clock's day; its headers end at an empty line.
  EXPECT_THAT(email, HasSubstr("Date: Thu, 01 Jan 2026 00:00:00 +0000\r\n"));
  EXPECT_LT(email.find("Content-Type: text/plain; charset=UTF-8\r\n"), email.find("\r\n\r\n"));
  EXPECT_THAT(read(dir_ / "email-2.eml"), HasSubstr("Outcome: Lost\r\n"));
  // Files are listed in the order of their first writing, and once each: runs.csv received two
  // rows but appears one time.
  EXPECT_THAT(f.table->files(), ElementsAre(dir_ / "balances.csv", dir_ / "runs.csv",
                                            dir_ / "email-1.eml", dir_ / "email-2.eml"));
  EXPECT_EQ(f.table->records().size(), 2u);
  EXPECT_THAT(f.table->saved_spins(), ElementsAre(ElementsAre(0, 1, 3)));
  // The series ends with the spin the run would play next.
  EXPECT_EQ(f.table->run_records().rounds_saved(), 2);
  std::vector<RecordFile::Kind> kinds;
  for (const RecordFile& file : f.table->run_records().record_files()) {
    kinds.push_back(file.kind);
    EXPECT_NE(std::find(f.table->files().begin(), f.table->files().end(), file.path),
              f.table->files().end());
  }
  EXPECT_THAT(kinds, ElementsAre(RecordFile::Kind::kBalances, RecordFile::Kind::kRuns,
                                 RecordFile::Kind::kEmail, RecordFile::Kind::kEmail));

  // A duration that this table did not make is refused.
  EXPECT_THROW(
      f.table->save_data({"05/03/2026", 0.1, 100, 10, 100, "Tied", std::make_shared<Chip>(0.1)}),
      std::invalid_argument);
}

TEST_F(TableRecords, KeepsRecordsInMemoryWithoutAFolder) {
  const test_support::ScopedTimeZone utc("UTC0");
  Fixture f({});
  f.table->save_data({"05/03/2026", 0.1, 100, 10, 100, "Tied", f.table->format_time(1)});
  // The row begins with two empty fields: with no folder there is no run id, and no seed was
  // given.
  EXPECT_THAT(f.table->record_rows(),
              ElementsAre(",,Simulated Casino,Simulated Roulette,USD,0.1,100.0,10.0,,,,,,,,,0,"
                          "05/03/2026,2026-01-01T00:00:00+00:00,Orvanta,100.0,Tied,00:00:01"));
  EXPECT_TRUE(f.table->files().empty());
  EXPECT_EQ(f.table->run_records().rounds_saved(), 0);
  EXPECT_FALSE(std::filesystem::exists(dir_));
}

// Each run in a folder takes the next id; a folder whose records have
// another layout is refused before anything is written to it.
TEST_F(TableRecords, RunsTakeTheNextIdAndAnotherLayoutIsRefused) {
  // Both passes use the same folder, and the first table is gone before the second opens it. The
  // second finds the first one's records and takes id 2.
  for (const char* expected : {"1", "2"}) {
    SCOPED_TRACE(expected);
    SimulatedTableOptions options;
    options.out_dir = dir_;
    Fixture f({}, options);
    EXPECT_EQ(f.table->run_records().run_id(), expected);
    f.table->save_data({"05/03/2026", 0.1, 100, 10, 100, "Tied", f.table->format_time(1)});
  }
  struct Case {
    const char* file;
    const char* old_first_line;
  };
  constexpr Case kCases[] = {
      {"runs.csv", "date,casino,strategy,base_unit,initial_balance,goal,balance,outcome,duration"},
      {"balances.csv", "spins,0,1,3"},
      {"rounds.csv", "round,result"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.file);
    // Starts each case from an empty folder, so the one file with the old first line is the only
    // possible reason for the refusal.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    std::ofstream(dir_ / c.file, std::ios::binary) << c.old_first_line << "\n";
    SimulatedTableOptions options;
    options.out_dir = dir_;
    EXPECT_THAT(
        [&] { Fixture f({}, options); },
        ThrowsMessage<std::runtime_error>(AllOf(HasSubstr(c.file), HasSubstr("another layout"))));
    // The old file must be byte for byte as it was, with nothing appended and no new header.
    EXPECT_EQ(read(dir_ / c.file), std::string(c.old_first_line) + "\n");
  }
}

TEST(MailDate, NamesTheWeekdayAndTheTimeInUtc) {
  struct Case {
    LocalDate date;
    long long seconds;
    const char* text;
  };
  // The seconds count from midnight: 3723 is 1 h 2 min 3 s, 48461 is 13 h 27 min 41 s, and 86399
  // is the last second of a day. The second row also covers a leap day.
  constexpr Case kCases[] = {
      {{2026, 3, 5}, 0, "Thu, 05 Mar 2026 00:00:00 +0000"},
      {{2024, 2, 29}, 86399, "Thu, 29 Feb 2024 23:59:59 +0000"},
      {{2000, 1, 1}, 3723, "Sat, 01 Jan 2000 01:02:03 +0000"},
      {{2026, 12, 24}, 48461, "Thu, 24 Dec 2026 13:27:41 +0000"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(mail_date(c.date, c.seconds), c.text);
  }
  EXPECT_THROW(mail_date({2026, 13, 1}, 0), std::invalid_argument);
  // 86400 is already midnight of the next day; it is refused and not carried over into the date.
  EXPECT_THROW(mail_date({2026, 1, 1}, 86400), std::invalid_argument);
}

}  // namespace
}  // namespace orvanta::simhost
