// The end of a run: outcome, records, report and the window's last call.

#include "strategy/live/internal/run_end.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/fakes/fake_host.h"
#include "tests/strategy/live/run_state_for_test.h"

namespace orvanta::live_internal {
namespace {

using fakes::FakeHost;
using fakes::HostFailure;
using fakes::run_state;

TEST(RunOutcomeTest, FirstOfWonLostTiedTableLimit) {
  struct Case {
    double balance, initial_balance, goal, max_loss, bet_amount;
    std::string_view outcome;
  };
  constexpr Case kCases[] = {
      {100, 100, 10, 50, 1, kTied},  // no round played
      {100, 100, 0, 50, 1, kWon},    // a goal of zero is met at once
      {100, 100, -1, 50, 1, kWon},
      {110, 100, 10, 50, 1, kWon},            // exactly at the goal
      {100, 100, 10, 0.5, 1, kTied},          // below the floor, but at the start balance
      {50.5, 100, 10, 50, 1, kLost},          // the next stake no longer fits
      {60, 100, 10, 50, 12, kLost},           // Lost wins over the table's limit
      {95, 100, 10, 50, 6, kTableLimit},      // stopped by the limit, above the floor
      {51, 100, 10, 50, 1.004, kTableLimit},  // the stake is compared rounded
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(fakes::num(c.balance) + " " + fakes::num(c.goal) + " " + fakes::num(c.max_loss) +
                 " " + fakes::num(c.bet_amount));
    EXPECT_EQ(run_outcome(c.balance, c.initial_balance, c.goal, c.max_loss, c.bet_amount),
              c.outcome);
  }
}

TEST(FormatDateTest, DayMonthYear) {
  struct Case {
    LocalDate date;
    const char* text;
  };
  constexpr Case kCases[] = {
      {{2026, 3, 5}, "05/03/2026"}, {{2026, 12, 31}, "31/12/2026"}, {{987, 1, 9}, "09/01/0987"}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(format_date(c.date), c.text);
  }
}

class EndRunTest : public testing::Test {
 protected:
  // Three settled rounds (x values 0, 1, 2 from the loop), a final balance
  // of 101.2 after 125.9 seconds.
  RunState ended_state(bool live_stats) {
    RunState state = run_state(host_, "Stake_us", "Pragmatic Roulette Classic", live_stats);
    state.start = host_.clock.now();
    state.spin = 4;
    state.spins = {0, 1, 2};
    state.balances = {100, 99, 96};
    state.balance = 101.2;
    if (live_stats) {
      state.live_graph = host_.graphs.create("Live Stats", "Orvanta", "icon", 100);
      host_.log.clear();
    }
    host_.clock.advance(125.9);
    return state;
  }

  FakeHost host_;
};

TEST_F(EndRunTest, HandsTheRecordsToTheHostInOrder) {
  RunState state = ended_state(true);
  end_run(state, "support@example.org");
  EXPECT_EQ(host_.log.texts(),
            (std::vector<std::string>{"update_graph(Orvanta,0)", "keep_alive()", "format_time(125)",
                                      "save_balance([0,1,2,4])", "save_balance([100,99,96,101.2])",
                                      "save_data()", "send_email(support@example.org)", "run()"}));
  EXPECT_EQ(host_.graphs.updates.back().spins, (std::vector<long long>{0, 1, 2, 4}));

  ASSERT_TRUE(host_.table.record);
  const RunRecord& record = *host_.table.record;
  EXPECT_EQ(record.formatted_date, "05/03/2026");
  EXPECT_EQ(record.base_unit, 0.1);
  EXPECT_EQ(record.initial_balance, 100);
  EXPECT_EQ(record.goal, 10);
  EXPECT_EQ(record.balance, 101.2);
  EXPECT_EQ(record.outcome, "Table Limit");
  EXPECT_EQ(dynamic_cast<const fakes::FakeDuration&>(*record.total_time).seconds, 125);

  ASSERT_TRUE(host_.table.report);
  const RunReport& report = *host_.table.report;
  EXPECT_EQ(report.outcome, "Table Limit");
  EXPECT_EQ(report.base_unit, 0.1);
  EXPECT_EQ(report.initial_balance, 100);
  EXPECT_EQ(report.balance, 101.2);
  EXPECT_EQ(report.goal, 10);
  EXPECT_EQ(report.total_time, record.total_time);  // the host's own value, passed on
}

TEST_F(EndRunTest, WithoutTheWindowOnlyTheRecords) {
  RunState state = ended_state(false);
  end_run(state, "a@b");
  EXPECT_EQ(host_.log.texts(),
            (std::vector<std::string>{"format_time(125)", "save_balance([0,1,2,4])",
                                      "save_balance([100,99,96,101.2])", "save_data()",
                                      "send_email(a@b)"}));
}

TEST_F(EndRunTest, AFailingEmailLeavesTheWindowUnhandedOver) {
  RunState state = ended_state(true);
  host_.faults.fail_on = "send_email";
  EXPECT_THROW(end_run(state, "a@b"), HostFailure);
  EXPECT_EQ(host_.log.texts().back(), "save_data()");
}

}  // namespace
}  // namespace orvanta::live_internal
