// The pause step: when it pauses, the countdown and the black-and-undo
// clicks of a long pause, and the table brought back for the round's bet.

#include "strategy/live/internal/pause.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/fakes/fake_host.h"
#include "tests/strategy/live/run_state_for_test.h"

namespace orvanta::live_internal {
namespace {

using fakes::FakeHost;
using fakes::run_state;

// Checks the pause step through the calls a fake host writes to its log, the graph updates it
// keeps and the reading of its fake clock. Most step tests take a state from due_state that is
// already due a pause, change at most a field or a scripted answer, run pause_step once and
// compare the log texts in order. The answers for the table must be queued on the host before the
// step runs, because the step consumes them as it asks. The live_stats flag divides the cases:
// with it the countdown is drawn and slept through, without it the step goes straight to its
// clicks.
long long count(const std::vector<std::string>& texts, const std::string& text) {
  return std::count(texts.begin(), texts.end(), text);
}

// A state whose last settled round was the second lost round of the run.
RunState due_state(FakeHost& host, std::string_view casino, std::string_view table,
                   long long pause_time, bool live_stats) {
  RunState state = run_state(host, casino, table, live_stats);
  // With pause 2 and Level_pause 3 the pause is due: 3 - 1 = 2 lost rounds, a multiple of 2.
  state.number.pause = 2;
  state.number.pause_time = pause_time;
  state.Level_pause = 3;
  state.Level = 3;
  state.pause_possibility = true;
  // Both flags start true so that a test can see whether the step cleared them.
  state.repeat = state.double_ = true;
  // Balance and stake differ from the defaults of 100 and 1, so the 97 and the 6 in the expected
  // log texts can only come from these fields.
  state.balance = 97;
  state.bet_amount = 6;
  state.spins = {0, 1, 2};
  state.balances = {100, 99, 96};
  if (live_stats) {
    state.live_graph = host.graphs.create("Live Stats", "Orvanta", "icon", 100);
    // Drops what creating the graph logged, so that the log starts with the step's own calls.
    host.log.clear();
  }
  return state;
}

TEST(PauseDueTest, AfterEveryPauseThLostRoundThatWasTheLastSettled) {
  struct Case {
    long long pause, Level_pause;
    bool pause_possibility;
    bool due;
  };
  // Level_pause starts at 1, so Level_pause - 1 is the number of losses, and a pause is due when
  // that is a positive multiple of pause: 5 - 1 = 4 is one of 2, while 4 - 1 = 3 is not. A pause
  // of 0 turns pauses off, and {1, 1} has no loss yet.
  constexpr Case kCases[] = {
      {0, 3, true, false}, {2, 3, true, true},  {2, 3, false, false}, {2, 2, true, false},
      {2, 5, true, true},  {2, 4, true, false}, {1, 2, true, true},   {1, 1, true, false},
      {3, 4, true, true},  {3, 7, true, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::to_string(c.pause) + " " + std::to_string(c.Level_pause) + " " +
                 std::to_string(c.pause_possibility));
    FakeHost host;
    RunState state = run_state(host);
    state.number.pause = c.pause;
    state.Level_pause = c.Level_pause;
    state.pause_possibility = c.pause_possibility;
    EXPECT_EQ(pause_due(state), c.due);
  }
}

TEST(TimerLabelTest, MinutesAndSecondsWithTwoDigitsAtLeast) {
  struct Case {
    long long seconds;
    const char* label;
  };
  // Minutes are not wrapped into hours: 6000 seconds are 100 minutes, and the label grows to three
  // digits.
  constexpr Case kCases[] = {
      {300, "05:00"}, {299, "04:59"}, {61, "01:01"}, {1, "00:01"}, {6000, "100:00"}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.seconds);
    EXPECT_EQ(timer_label(c.seconds), c.label);
  }
}

TEST(PauseStepTest, WithoutTheWindowThePauseDoesNotWait) {
  struct Case {
    const char* casino;
    const char* table;
    bool betting_closed;
    std::vector<std::string> calls;
    bool series_cleared;
  };
  // The centre of the 1366 x 768 screen set by run_state: 1366 / 2 = 683 and 768 / 2 = 384.
  const std::vector<std::string> centre = {"click_at(683,384)", "sleep(0.01)", "click_at(683,384)"};
  // Wraps the questions that vary by table in the calls common to these cases: choosing the chip
  // first, then the double click on the centre and a last can_I_bet.
  auto calls = [&](std::vector<std::string> middle) {
    std::vector<std::string> all = {"get_base_units()", "click_at_base_unit(0.1,97,100)"};
    all.insert(all.end(), middle.begin(), middle.end());
    all.insert(all.end(), centre.begin(), centre.end());
    all.push_back("can_I_bet()");
    return all;
  };
  // The extra can_I_bet in the middle appears only when betting was reported closed, and the
  // Instant Roulette rows ask neither question there. The repeat and double_ flags are cleared in
  // the Stake_us rows and kept in the others.
  const Case kCases[] = {
      {"Simulated Casino", "Simulated Roulette", true, calls({"bet_time_closed()", "can_I_bet()"}),
       false},
      {"Simulated Casino", "Simulated Roulette", false, calls({"bet_time_closed()"}), false},
      {"Stake_us", "Pragmatic Roulette Classic", true, calls({"bet_time_closed()", "can_I_bet()"}),
       true},
      {"Stake_com", "Instant Roulette", true, calls({}), false},
      {"Stake_us", "Instant Roulette", true, calls({}), true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.casino) + " / " + c.table);
    FakeHost host;
    host.table.chips = {0.5, 0.1, 1, 0.1};  // the first smallest is taken
    host.table.bet_time_closed_answers = {c.betting_closed};
    RunState state = due_state(host, c.casino, c.table, 5, false);
    pause_step(state);
    EXPECT_EQ(host.log.texts(), c.calls);
    EXPECT_TRUE(state.paused);
    EXPECT_EQ(state.repeat, !c.series_cleared);
    EXPECT_EQ(state.double_, !c.series_cleared);
    // The level survives even where the two flags are cleared, so the progression goes on from the
    // same stake.
    EXPECT_EQ(state.Level, 3);
  }
}

// On a table that answers at once, the pause's two questions whose answers
// are not used wait until the table takes bets, so that the placement after
// the pause starts while it does; bet_time_closed is asked once.
TEST(PauseStepTest, ItsQuestionsWaitUntilTheTableTakesBets) {
  FakeHost host;
  host.table.bet_time_closed_answers = {true};
  // The first wait uses up false, false, true and so sleeps twice; the wait after the centre
  // clicks uses up false, true and sleeps once.
  host.table.can_I_bet_answers = {false, false, true, false, true};
  RunState state = due_state(host, "Simulated Casino", "Simulated Roulette", 5, false);
  pause_step(state);
  EXPECT_EQ(
      host.log.texts(),
      (std::vector<std::string>{"get_base_units()", "click_at_base_unit(0.1,97,100)",
                                "bet_time_closed()", "can_I_bet()", "sleep(0.5)", "can_I_bet()",
                                "sleep(0.5)", "can_I_bet()", "click_at(683,384)", "sleep(0.01)",
                                "click_at(683,384)", "can_I_bet()", "sleep(0.5)", "can_I_bet()"}));
  EXPECT_TRUE(state.paused);
}

TEST(PauseStepTest, NoPauseDueDoesNothing) {
  FakeHost host;
  RunState state = due_state(host, "Simulated Casino", "Simulated Roulette", 5, true);
  // The counts still match a due pause, so this flag alone must hold the step back.
  state.pause_possibility = false;
  pause_step(state);
  EXPECT_FALSE(state.paused);
  EXPECT_TRUE(host.log.texts().empty());
}

TEST(PauseStepTest, CountsDownInTheWindow) {
  FakeHost host;
  RunState state = due_state(host, "Simulated Casino", "Simulated Roulette", 1, true);
  const double started = host.clock.now();
  pause_step(state);

  std::vector<std::string> labels;
  for (const fakes::GraphUpdate& u : host.graphs.updates) {
    labels.push_back(u.label);
    EXPECT_EQ(u.spins, state.spins);
    EXPECT_EQ(u.balances, state.balances);
    EXPECT_EQ(u.stake, 6);
  }
  // One minute gives 60 countdown labels, from 01:00 down to 00:01, and one more update that puts
  // the play label back; 00:00 is not shown.
  ASSERT_EQ(labels.size(), 61u);
  EXPECT_EQ(labels.front(), "Pause: 01:00");
  EXPECT_EQ(labels[1], "Pause: 00:59");
  EXPECT_EQ(labels[59], "Pause: 00:01");
  EXPECT_EQ(labels.back(), "Orvanta");

  const std::vector<std::string> texts = host.log.texts();
  // The first two entries are the chip calls, so the countdown begins at index 2.
  EXPECT_EQ(
      std::vector<std::string>(texts.begin() + 2, texts.begin() + 5),
      (std::vector<std::string>{"update_graph(Pause: 01:00,6)", "keep_alive()", "sleep(0.8)"}));
  EXPECT_EQ(count(texts, "sleep(0.8)"), 60);
  // One keep_alive for each graph update, including the final one that has no sleep after it.
  EXPECT_EQ(count(texts, "keep_alive()"), 61);
  EXPECT_EQ(count(texts, "is_light()"), 0);
  // A counted second sleeps 0.8, so the minute takes 48 seconds on the fake clock; the other 0.01
  // is the gap between the two centre clicks.
  EXPECT_NEAR(host.clock.now() - started, 60 * 0.8 + 0.01, 1e-9);
}

TEST(PauseStepTest, LongPausesClickBlackAndUndoOncePerStretchOfLight) {
  FakeHost host;
  // Steps 301 to 304: light, light, dark, light; then dark.
  host.table.is_light_answers = {true, true, false, true};
  RunState state = due_state(host, "Simulated Casino", "Simulated Roulette", 6, true);
  pause_step(state);
  const std::vector<std::string> texts = host.log.texts();

  // Six minutes are 360 steps, and the light is first looked at in step 301, once the first 300
  // have passed.
  EXPECT_EQ(count(texts, "is_light()"), 59);  // steps 301 to 359
  // Step 301 clicks, step 302 is still light and does not click again, the dark step 303 ends the
  // stretch, and step 304 clicks for the new one.
  EXPECT_EQ(count(texts, "click_on_black()"), 2);
  const auto first = std::find(texts.begin(), texts.end(), "is_light()");
  ASSERT_NE(first, texts.end());
  // Three entries back, past sleep and keep_alive, lies the label of step 300: 360 - 300 = 60
  // seconds left.
  EXPECT_EQ(*(first - 3), "update_graph(Pause: 01:00,6)");  // step 300 came before
  // Step 301 fills seven entries with its click and undo, and step 302 only four because its light
  // belongs to the same stretch.
  EXPECT_EQ(std::vector<std::string>(first, first + 11),
            (std::vector<std::string>{
                "is_light()", "click_on_black()", "sleep(0.2)", "click_at_undo(97,100)",
                "update_graph(Pause: 00:59,6)", "keep_alive()", "sleep(0.8)", "is_light()",
                "update_graph(Pause: 00:58,6)", "keep_alive()", "sleep(0.8)"}));
}

TEST(PauseStepTest, NoBlackAndUndoOnFiveMinutesOrOnTheExcludedTables) {
  struct Case {
    const char* casino;
    const char* table;
    long long minutes;
  };
  // Five minutes end at step 300, just before the light would be looked at. The seven-minute rows
  // run well past it, so there only the casino and table can prevent the clicks.
  constexpr Case kCases[] = {
      {"Simulated Casino", "Simulated Roulette", 5},
      {"Stake_us", "Immersive Roulette", 7},
      {"Shuffle", "Pragmatic Roulette Classic", 7},
      {"Shuffle", "Instant Roulette", 7},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.casino) + " / " + c.table);
    FakeHost host;
    // More light than the 420 steps of seven minutes could use, so a missing click is not due to
    // darkness.
    host.table.is_light_answers.assign(500, true);
    RunState state = due_state(host, c.casino, c.table, c.minutes, true);
    pause_step(state);
    const std::vector<std::string> texts = host.log.texts();
    EXPECT_EQ(count(texts, "is_light()"), 0);
    EXPECT_EQ(count(texts, "click_on_black()"), 0);
    EXPECT_EQ(count(texts, "sleep(0.8)"), c.minutes * 60);
  }
}

TEST(PauseStepTest, APauseOfNoMinutesStillRestoresThePlayLabel) {
  FakeHost host;
  RunState state = due_state(host, "Simulated Casino", "Simulated Roulette", 0, true);
  pause_step(state);
  // With no seconds to count, the single update is the one that ends the countdown.
  ASSERT_EQ(host.graphs.updates.size(), 1u);
  EXPECT_EQ(host.graphs.updates[0].label, "Orvanta");
  EXPECT_TRUE(state.paused);
}

TEST(PauseStepTest, ATableWithoutChipsFails) {
  FakeHost host;
  // With no chips there is no smallest one to select, and the step must throw instead of going on
  // to its clicks.
  host.table.chips.clear();
  RunState state = due_state(host, "Simulated Casino", "Simulated Roulette", 5, false);
  EXPECT_THROW(pause_step(state), std::invalid_argument);
}

}  // namespace
}  // namespace orvanta::live_internal
