// What a live run tells its observer: its start with the rule it plays by,
// every round staked and every settled round with its money,
// every pause with its length as it begins, and the end with its outcome
// and the test of the loop that stopped it.

#include "strategy/live/live_events.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "strategy/live/live_run.h"
#include "tests/fakes/fake_host.h"

namespace orvanta {
namespace {

using fakes::FakeHost;

// Keeps what it is told, with the host's calls made before each event.
class Recorder final : public LiveObserver {
 public:
  explicit Recorder(const fakes::CallLog& log) : log_(log) {}
  void run_started(const RunStarted& start) override {
    starts.push_back(start);
    started.push_back(std::to_string(rounds.size()) + " rounds, after " + last_call());
  }
  void round_staked(const StakedRound& round) override {
    staked.push_back(round);
    staked_at.push_back(log_.texts().size());
    staked_settled.push_back(rounds.size());
  }
  void round_settled(const SettledRound& round) override {
    rounds.push_back(round);
    told.push_back("round " + std::to_string(round.round) + " after " + last_call());
  }
  void pause_begun(const PauseBegun& pause) override {
    pauses.push_back(pause);
    told.push_back("pause after " + last_call());
  }
  void run_ended(const RunEnded& end) override {
    ends.push_back(end);
    outcomes.emplace_back(end.outcome);
    told.push_back("end after " + last_call());
  }

  std::vector<RunStarted> starts;
  std::vector<std::string> started;  // apart from `told`: what came before each start
  std::vector<StakedRound> staked;
  // Apart from `told`: how many host calls and settled rounds came before
  // each round staked.
  std::vector<std::size_t> staked_at;
  std::vector<std::size_t> staked_settled;
  std::vector<SettledRound> rounds;
  std::vector<PauseBegun> pauses;
  std::vector<RunEnded> ends;
  std::vector<std::string> outcomes;
  std::vector<std::string> told;

 private:
  std::string last_call() const {
    const std::vector<std::string> texts = log_.texts();
    return texts.empty() ? "nothing" : texts.back();
  }
  const fakes::CallLog& log_;
};

struct RoundCase {
  int result;
  bool won;
  double staked, rule_stake;
  long long level;
  LiveMoney after;  // balance, high-water mark, Level, stake
};

TEST(LiveEventsTest, EachSettledRoundIsToldWithItsMoneyOnceItsResultIsRead) {
  // The worked example, "Conservative": two losses, wins back to the mark
  // with the stake lowered to 2.0 once the deficit is small.
  const RoundCase kRounds[] = {
      {0, false, 1, 1, 1, {99, 100, 2, 3}},      {0, false, 3, 3, 2, {96, 100, 3, 6}},
      {1, true, 6, 6, 3, {97.2, 100, 3, 6}},     {36, true, 6, 6, 3, {98.4, 100, 3, 6}},
      {20, true, 6, 6, 3, {99.6, 100, 3, 2}},    {1, true, 2, 2, 3, {100, 100, 1, 1}},
      {36, true, 1, 1, 1, {100.2, 100.2, 1, 1}}, {20, true, 1, 1, 1, {100.4, 100.4, 1, 1}},
  };
  FakeHost host;
  host.table.results = {5, 20, 0, 0, 1, 36, 20, 1, 36, 20};
  Recorder recorder(host.log);
  host.services.observer = &recorder;
  Orvanta_Strategy(host.services, "Simulated Casino", "Simulated Roulette", 0.1, 100, 0.4, 50,
                   RunSettings{0, 0, 3, "Conservative"}, false);
  ASSERT_EQ(recorder.rounds.size(), std::size(kRounds));
  for (std::size_t i = 0; i < std::size(kRounds); ++i) {
    SCOPED_TRACE("round " + std::to_string(i + 1));
    const RoundCase& want = kRounds[i];
    const SettledRound& got = recorder.rounds[i];
    EXPECT_EQ(got.round, static_cast<long long>(i + 1));
    EXPECT_EQ(got.result, want.result);
    EXPECT_EQ(got.won, want.won);
    EXPECT_DOUBLE_EQ(got.staked, want.staked);
    EXPECT_DOUBLE_EQ(got.rule_stake, want.rule_stake);
    EXPECT_EQ(got.level, want.level);
    EXPECT_DOUBLE_EQ(got.balance, want.after.balance);
    EXPECT_DOUBLE_EQ(got.money.balance, want.after.balance);
    EXPECT_DOUBLE_EQ(got.money.initial_balance_1, want.after.initial_balance_1);
    EXPECT_EQ(got.money.Level, want.after.Level);
    EXPECT_DOUBLE_EQ(got.money.bet_amount, want.after.bet_amount);
    // Told after the result was read, before the next round asks the table.
    EXPECT_EQ(recorder.told[i], "round " + std::to_string(i + 1) + " after result_check(1)");
  }
  EXPECT_TRUE(recorder.pauses.empty());
  ASSERT_EQ(recorder.ends.size(), 1u);
  EXPECT_EQ(recorder.ends[0].outcome, kWon);
  EXPECT_EQ(recorder.ends[0].rounds, 8);
  EXPECT_EQ(recorder.told.back(), "end after result_check(1)");
}

TEST(LiveEventsTest, EachRoundIsToldStakedOnceLaidAndDebitedBeforeBettingCloses) {
  // The worked example of the settled rounds: each is staked with what it
  // then settles, the balance before it less the stake.
  FakeHost host;
  host.table.results = {5, 20, 0, 0, 1, 36, 20, 1, 36, 20};
  Recorder recorder(host.log);
  host.services.observer = &recorder;
  Orvanta_Strategy(host.services, "Simulated Casino", "Simulated Roulette", 0.1, 100, 0.4, 50,
                   RunSettings{0, 0, 3, "Conservative"}, false);
  ASSERT_EQ(recorder.rounds.size(), 8u);
  ASSERT_EQ(recorder.staked.size(), recorder.rounds.size());
  const std::vector<std::string> texts = host.log.texts();
  double before = 100;
  for (std::size_t i = 0; i < recorder.staked.size(); ++i) {
    SCOPED_TRACE("round " + std::to_string(i + 1));
    const StakedRound& got = recorder.staked[i];
    EXPECT_EQ(got.round, recorder.rounds[i].round);
    EXPECT_DOUBLE_EQ(got.staked, recorder.rounds[i].staked);
    EXPECT_NEAR(got.balance, before - got.staked, 1e-9);
    before = recorder.rounds[i].balance;
    // Once the last chip is laid, the round before it settled; the next
    // call asks whether betting closed.
    EXPECT_EQ(recorder.staked_settled[i], i);
    ASSERT_LT(recorder.staked_at[i], texts.size());
    EXPECT_EQ(texts[recorder.staked_at[i]], "bet_time_closed()");
  }
}

TEST(LiveEventsTest, APauseIsToldAsItBeginsWithTheLengthItCountsDown) {
  struct Case {
    bool live_stats;
    long long seconds;
  };
  for (const Case c : {Case{false, 0}, Case{true, 120}}) {
    SCOPED_TRACE(c.live_stats ? "with the window" : "without the window");
    FakeHost host;
    // Lost, then (paused, the table observed afresh) lost again: the next
    // stake, 6, would pass the floor of 95.
    host.table.results = {5, 20, 0, 5, 20, 0};
    Recorder recorder(host.log);
    host.services.observer = &recorder;
    Orvanta_Strategy(host.services, "Simulated Casino", "Simulated Roulette", 0.1, 100, 10, 5,
                     RunSettings{1, 2, 3, "Agressive"}, c.live_stats);
    ASSERT_EQ(recorder.pauses.size(), 1u) << testing::PrintToString(recorder.told);
    EXPECT_EQ(recorder.pauses[0].after_round, 1);
    EXPECT_EQ(recorder.pauses[0].seconds, c.seconds);
    ASSERT_GE(recorder.told.size(), 2u);
    EXPECT_EQ(recorder.told[0], "round 1 after result_check(1)");
    // Before the pause asks the table for its chips.
    EXPECT_EQ(recorder.told[1], "pause after click_at(683,384)");
  }
}

TEST(LiveEventsTest, TheEndIsToldWithItsOutcomeTheTestThatFailedAndItsFigures) {
  struct Case {
    const char* outcome;
    double goal, max_loss, max_street;
    std::vector<int> results;
    LoopEnd loop_end;
    long long rounds;
    double balance, next_stake;
  };
  const Case kCases[] = {
      {"Won", 0.2, 50, 100, {5, 20, 1}, LoopEnd::kGoalMet, 1, 100.2, 1},
      {"Lost", 10, 2, 100, {5, 20, 0}, LoopEnd::kBelowFloor, 1, 99, 3},
      {"Tied", 10, 0.5, 100, {}, LoopEnd::kBelowFloor, 0, 100, 1},
      {"Table Limit", 10, 50, 0.2, {5, 20, 0}, LoopEnd::kAboveStreetLimit, 1, 99, 3},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.outcome);
    FakeHost host;
    host.table.max_street_value = c.max_street;
    host.table.results.assign(c.results.begin(), c.results.end());
    Recorder recorder(host.log);
    host.services.observer = &recorder;
    Orvanta_Strategy(host.services, "Simulated Casino", "Simulated Roulette", 0.1, 100, c.goal,
                     c.max_loss, RunSettings{0, 0, 3, "Agressive"}, false);
    ASSERT_EQ(recorder.ends.size(), 1u);
    const RunEnded& end = recorder.ends[0];
    EXPECT_EQ(recorder.outcomes[0], c.outcome);
    EXPECT_EQ(end.outcome, host.table.record->outcome);
    EXPECT_EQ(end.loop_end, c.loop_end);
    EXPECT_EQ(end.rounds, c.rounds);
    EXPECT_DOUBLE_EQ(end.balance, c.balance);
    EXPECT_DOUBLE_EQ(end.money.bet_amount, c.next_stake);
    EXPECT_DOUBLE_EQ(end.rule.initial_balance, 100);
    EXPECT_DOUBLE_EQ(end.rule.goal, c.goal);
    EXPECT_DOUBLE_EQ(end.rule.max_loss, c.max_loss);
    EXPECT_DOUBLE_EQ(end.rule.max_street, c.max_street);
    // Told before the records go to the host.
    EXPECT_EQ(host.log.texts().back(), "send_email(support@orvanta.example)");
    EXPECT_NE(recorder.told.back(), "end after send_email(support@orvanta.example)");
  }
}

TEST(LiveEventsTest, TheStartIsToldOnceBeforeTheFirstRoundWithTheRuleTheRunPlaysBy) {
  struct Case {
    const char* name;
    double initial_balance, goal, max_loss;
    const char* mode;
    std::optional<double> real_prog;
    LiveMoneyRule want;
  };
  const Case kCases[] = {
      {"amounts rounded to cents",
       100.004,
       0.196,
       49.996,
       "Agressive",
       std::nullopt,
       {0.1, 3, false, 100, 0.2, 50, 50, 3}},
      {"a loss limit above the balance: the floor on the table",
       100,
       0.2,
       1000,
       "Conservative",
       std::nullopt,
       {0.1, 3, true, 100, 0.2, 100, 50, 3}},
      {"the host's prog makes the stake of level 2",
       100,
       0.2,
       50,
       "Agressive",
       2.5,
       {0.1, 3, false, 100, 0.2, 50, 50, 2.5}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    FakeHost host;
    host.table.max_street_value = 50;
    host.table.results = {5, 20, 1};
    Recorder recorder(host.log);
    host.services.observer = &recorder;
    HostSettings extra;
    extra.real_prog = c.real_prog;
    Orvanta_Strategy(host.services, "Simulated Casino", "Simulated Roulette", 0.1,
                     c.initial_balance, c.goal, c.max_loss, RunSettings{0, 0, 3, c.mode}, false,
                     extra);
    ASSERT_EQ(recorder.starts.size(), 1u);
    // Once the table's limit is read, before the table is waited for.
    EXPECT_EQ(recorder.started, std::vector<std::string>{"0 rounds, after max_bets()"});
    EXPECT_EQ(recorder.rounds.size(), 1u);
    const LiveMoneyRule& got = recorder.starts[0].rule;
    EXPECT_EQ(got.base_unit, c.want.base_unit);
    EXPECT_EQ(got.prog, c.want.prog);
    EXPECT_EQ(got.conservative, c.want.conservative);
    EXPECT_EQ(got.initial_balance, c.want.initial_balance);
    EXPECT_EQ(got.goal, c.want.goal);
    EXPECT_EQ(got.max_loss, c.want.max_loss);
    EXPECT_EQ(got.max_street, c.want.max_street);
    EXPECT_EQ(got.prog_factor, c.want.prog_factor);
    // The rule told at the end is the one told at the start.
    ASSERT_EQ(recorder.ends.size(), 1u);
    EXPECT_EQ(recorder.ends[0].rule.max_loss, got.max_loss);
    EXPECT_EQ(recorder.ends[0].rule.prog_factor, got.prog_factor);
  }
}

TEST(LiveEventsTest, ARunWithoutAnObserverPlaysAsOneWithIt) {
  FakeHost told;
  FakeHost silent;
  for (FakeHost* host : {&told, &silent}) host->table.results = {5, 20, 0, 0, 1, 36, 20, 1};
  Recorder recorder(told.log);
  told.services.observer = &recorder;
  for (FakeHost* host : {&told, &silent}) {
    Orvanta_Strategy(host->services, "Simulated Casino", "Simulated Roulette", 0.1, 100, 0.8, 50,
                     RunSettings{0, 0, 3, "Agressive"}, true);
  }
  EXPECT_EQ(told.log.texts(), silent.log.texts());
  EXPECT_EQ(recorder.rounds.size(), 6u);
}

}  // namespace
}  // namespace orvanta
