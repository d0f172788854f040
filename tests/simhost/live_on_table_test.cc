// Live runs played on the simulated table: whatever the mode, the pauses or
// the table, the run's own account of the balance is what the table holds
// at the start of every round and at the end.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/system_env.h"
#include "simhost/catalogue.h"
#include "simhost/embedded_host.h"
#include "simhost/simulated_table.h"
#include "strategy/live/live_run.h"
#include "wheel/wheel.h"

namespace orvanta::simhost {
namespace {

using ::testing::HasSubstr;
using ::testing::StrEq;
using ::testing::ThrowsMessage;
using wheel::ScriptedSpins;
using wheel::SeededWheel;

// A statistics window that compares the run's latest balance, shown at the
// start of every round, with the table's.
class AccountCheck final : public LiveGraphFactory {
 public:
  explicit AccountCheck(SimulatedTable& table) : table_(table) {}

  std::unique_ptr<LiveGraph> create(std::string_view, std::string_view, std::string_view,
                                    double) override {
    return std::make_unique<Window>(*this);
  }

  std::vector<std::string> mismatches;  // the first round where the two differ
  int rounds_seen = 0;

 private:
  class Window final : public LiveGraph {
   public:
    explicit Window(AccountCheck& check) : check_(check) {}
    void update_graph(std::string_view label, const std::vector<long long>& spins,
                      const std::vector<double>& balances, double) override {
      ++check_.rounds_seen;
      const double table = check_.table_.balance();
      if (balances.back() != table && check_.mismatches.empty()) {  // the first tells the story
        check_.mismatches.push_back(
            std::string(label) + " at spin " + std::to_string(spins.back()) + ": run " +
            std::to_string(balances.back()) + ", table " + std::to_string(table));
      }
    }
    void keep_alive() override {}
    void run() override {}

   private:
    AccountCheck& check_;
  };

  SimulatedTable& table_;
};

// The embedded host on the virtual clock with this table.
EmbeddedHostOptions on_table(SimulatedTableOptions table) {
  EmbeddedHostOptions options;
  options.table = std::move(table);
  return options;
}

TEST(LiveRunOnTheSimulatedTable, TheRunsAccountIsTheTablesAfterEveryRound) {
  struct Case {
    const char* casino;
    const char* table;
    const char* currency;
    double base_unit;
    RunSettings settings;
  };
  const Case kCases[] = {
      {"Simulated Casino", "Simulated Roulette", "USD", 0.1, {0, 0, 3, "Agressive"}},
      {"Simulated Casino", "Simulated Roulette", "USD", 0.1, {0, 0, 2, "Conservative"}},
      {"Simulated Casino", "Simulated Roulette", "USD", 0.5, {2, 1, 3, "Conservative"}},
      {"Stake_us", "Pragmatic Roulette Classic", "SC", 0.1, {1, 1, 3, "Conservative"}},
      {"Stake_us", "Pragmatic Roulette Classic", "SC", 0.1, {2, 1, 4, "Agressive"}},
      {"Stake_com", "Instant Roulette", "USD", 0.1, {1, 1, 3, "Agressive"}},
      {"Stake_com", "Instant Roulette", "BTC", 0.05, {2, 1, 3, "Conservative"}},
      {"Stake_com", "Immersive Roulette", "USD", 0.2, {1, 1, 2, "Conservative"}},
  };
  const Catalogue& catalogue = Catalogue::builtin();
  for (const Case& c : kCases) {
    for (std::uint64_t seed = 1; seed <= 25; ++seed) {
      SCOPED_TRACE(std::string(c.casino) + " / " + c.table + " " + c.settings.option + " pause " +
                   std::to_string(c.settings.pause) + " seed " + std::to_string(seed));
      SeededWheel wheel(seed);
      SimulatedTableOptions options;
      options.casino = c.casino;
      options.table = c.table;
      options.currency = c.currency;
      options.balance = 100;
      EmbeddedHost embedded(catalogue, wheel, system_env(), on_table(options));
      SimulatedTable& table = embedded.table();
      AccountCheck check(table);
      LiveServices host = embedded.services(check);
      Orvanta_Strategy(host, c.casino, c.table, c.base_unit, 100, 10, 60, c.settings, true);

      EXPECT_EQ(check.mismatches, std::vector<std::string>{});
      EXPECT_GT(check.rounds_seen, 2);
      ASSERT_EQ(table.records().size(), 1u);
      EXPECT_EQ(table.records().front().balance, table.balance());
      EXPECT_TRUE(table.refusals().empty())
          << table.refusals().front().operation << ": " << table.refusals().front().reason;
    }
  }
}

// A base unit of 0.016 would be laid as chips of 0.02 per street, more than
// the stake of 0.16: it is refused before the table is asked anything.
TEST(LiveRunOnTheSimulatedTable, ABaseUnitThatIsNotWholeCentsIsRefusedBeforeTheTable) {
  const Catalogue& catalogue = Catalogue::builtin();
  for (const char* mode : {"Agressive", "Conservative"}) {
    SCOPED_TRACE(mode);
    SeededWheel wheel(1);
    SimulatedTableOptions options;
    options.casino = "Stake_com";
    options.table = "Instant Roulette";
    options.currency = "BTC";
    options.balance = 100;
    EmbeddedHost embedded(catalogue, wheel, system_env(), on_table(options));
    SimulatedTable& table = embedded.table();
    AccountCheck check(table);
    LiveServices host = embedded.services(check);
    EXPECT_THAT(
        [&] {
          Orvanta_Strategy(host, "Stake_com", "Instant Roulette", 0.016, 100, 3, 5,
                           RunSettings{0, 0, 3, mode}, true);
        },
        ThrowsMessage<std::invalid_argument>(
            StrEq("base_unit 0.016 is not a whole number of cents: the table's chips, counted in "
                  "cents, cannot lay its stake")));
    EXPECT_EQ(table.call_count(), 0);
    EXPECT_EQ(table.balance(), 100);
  }
}

// A base unit whose first stake the table cannot lay is refused at the first
// placement, before a chip is laid: the table holds what it held.
TEST(LiveRunOnTheSimulatedTable, ABaseUnitTheTableCannotStakeIsRefusedBeforeAnyChip) {
  struct Case {
    const char* casino;
    const char* table;
    const char* currency;
    double base_unit;
    const char* message;
  };
  const Case kCases[] = {
      {"Simulated Casino", "Simulated Roulette", "USD", 0.15,
       "base_unit 0.15 cannot be staked on this table: its chips for the stake of 0.15 per "
       "street make 0.00"},
      {"Stake_com", "Immersive Roulette", "USD", 0.1,
       "base_unit 0.1 cannot be staked on this table: its chips for the stake of 0.10 per street "
       "make 0.00"},
      {"Stake_com", "Instant Roulette", "BTC", 0.014,
       "base_unit 0.014 is not a whole number of cents: the table's chips, counted in cents, "
       "cannot lay its stake"},
  };
  const Catalogue& catalogue = Catalogue::builtin();
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.table) + " " + std::to_string(c.base_unit));
    SeededWheel wheel(5);
    SimulatedTableOptions options;
    options.casino = c.casino;
    options.table = c.table;
    options.currency = c.currency;
    options.balance = 100;
    EmbeddedHost embedded(catalogue, wheel, system_env(), on_table(options));
    SimulatedTable& table = embedded.table();
    AccountCheck check(table);
    LiveServices host = embedded.services(check);
    EXPECT_THAT(
        [&] {
          Orvanta_Strategy(host, c.casino, c.table, c.base_unit, 100, 10, 50,
                           RunSettings{0, 0, 3, "Agressive"}, true);
        },
        ThrowsMessage<std::invalid_argument>(StrEq(c.message)));
    EXPECT_EQ(table.balance(), 100);
    EXPECT_EQ(table.refusal_count(), 0);
    EXPECT_TRUE(table.records().empty());
  }
}

// A loss limit beyond the table's balance is taken as the balance: every
// spin is 0, so the stakes 10, 20 and 40 are lost, and with 30 left the
// fourth round's 40 is not staked: the run ends "Lost" and the table
// refuses nothing, whether it would raise its refusals or only show them.
TEST(LiveRunOnTheSimulatedTable, ALossLimitBeyondTheBalanceEndsTheRunAsLostBeforeTheTableRefuses) {
  for (const bool refusals_raise : {true, false}) {
    SCOPED_TRACE(refusals_raise ? "raised" : "shown");
    ScriptedSpins wheel(std::vector<double>(10, 0));
    SimulatedTableOptions options;
    options.balance = 100;
    options.history = std::vector<int>{5, 20};
    options.refusals_raise = refusals_raise;
    EmbeddedHost embedded(Catalogue::builtin(), wheel, system_env(), on_table(options));
    SimulatedTable& table = embedded.table();
    AccountCheck check(table);
    LiveServices host = embedded.services(check);
    Orvanta_Strategy(host, kDefaultCasino, kDefaultTable, 1, 100, 10, 150,
                     RunSettings{0, 0, 2, "Agressive"}, true);
    EXPECT_EQ(check.mismatches, std::vector<std::string>{});
    EXPECT_EQ(table.run_records().round_count(), 3);
    EXPECT_EQ(table.balance(), 30);
    EXPECT_EQ(table.refusal_count(), 0);
    ASSERT_EQ(table.records().size(), 1u);
    EXPECT_EQ(table.records().front().outcome, "Lost");
    EXPECT_EQ(table.records().front().balance, 30);
  }
}

// Two runs that parted from the table when it answered at once, one
// answer in twenty false: on "Instant Roulette" with a pause after every
// loss the run booked 101.80 where the table held 101.00 (a won round
// credited on 0.70 per street where 0.30 lay); with a base unit of 0.2 in
// "Conservative" it stopped in round 4, "the placement would lay 0.40 per
// street ... less than the stake of 12.00", though the repeat lays the 0.60
// of the spin just settled and the doubling makes the 1.20 asked for. Now
// each ends in one of its outcomes with the table's balance, refusing
// nothing, whatever the seed.
TEST(LiveRunOnTheSimulatedTable, ATableThatAnswersAtOnceHoldsTheRunsMoney) {
  struct Case {
    const char* name;
    const char* casino;
    const char* table;
    double base_unit;
    RunSettings settings;
  };
  const Case kCases[] = {
      {"Instant Roulette, a pause after every loss",
       "Stake_com",
       "Instant Roulette",
       0.1,
       {1, 1, 3, "Agressive"}},
      {"base unit 0.2, Conservative",
       "Stake_com",
       "Immersive Roulette",
       0.2,
       {1, 1, 3, "Conservative"}},
  };
  for (const Case& c : kCases) {
    long long rounds = 0;
    for (std::uint64_t seed = 1; seed <= 40; ++seed) {
      SCOPED_TRACE(std::string(c.name) + ", seed " + std::to_string(seed));
      SeededWheel wheel(seed);
      SimulatedTableOptions options;
      options.casino = c.casino;
      options.table = c.table;
      options.balance = 100;
      EmbeddedHost embedded(Catalogue::builtin(), wheel, system_env(),
                            on_table(answering_at_once(options, seed)));
      SimulatedTable& table = embedded.table();
      AccountCheck check(table);
      LiveServices host = embedded.services(check);
      Orvanta_Strategy(host, c.casino, c.table, c.base_unit, 100, 1, 50, c.settings, true);
      EXPECT_EQ(check.mismatches, std::vector<std::string>{});
      EXPECT_EQ(table.refusal_count(), 0);
      ASSERT_EQ(table.records().size(), 1u);
      EXPECT_EQ(table.records().front().balance, table.balance());
      rounds += table.run_records().round_count();
    }
    EXPECT_GT(rounds, 40 * 3);
  }
}

// The level the records give each round, worked out from what the table
// sees, is the run's: in the "Agressive" mode the stake tells the Level (ten
// base units at Level 1, then 10 * prog base units, doubled at each Level
// above), and the rounds are the table's staked spins.
TEST(LiveRunOnTheSimulatedTable, TheRecordedLevelOfEachRoundIsTheRuns) {
  const Catalogue& catalogue = Catalogue::builtin();
  long long highest_level = 0;
  for (std::uint64_t seed = 1; seed <= 20; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    SeededWheel wheel(seed);
    SimulatedTableOptions options;
    options.balance = 100;
    EmbeddedHost embedded(catalogue, wheel, system_env(), on_table(options));
    SimulatedTable& table = embedded.table();
    AccountCheck check(table);
    LiveServices host = embedded.services(check);
    Orvanta_Strategy(host, kDefaultCasino, kDefaultTable, 0.1, 100, 10, 60,
                     RunSettings{0, 0, 3, "Agressive"}, false);
    const RunRecords& records = table.run_records();
    ASSERT_GT(records.round_count(), 0);
    ASSERT_LE(records.round_count(), static_cast<long long>(2 * kKeptRounds));
    std::vector<RoundRow> rounds = records.first_rounds();
    rounds.insert(rounds.end(), records.latest_rounds().begin(), records.latest_rounds().end());
    EXPECT_EQ(static_cast<long long>(rounds.size()), records.round_count());
    for (std::size_t i = 0; i < rounds.size(); ++i) {
      const RoundRow& row = rounds[i];
      SCOPED_TRACE("round " + std::to_string(row.round));
      EXPECT_EQ(row.round, static_cast<long long>(i + 1));
      const double expected =
          row.level == 1 ? 1.0 : 3.0 * static_cast<double>(1LL << (row.level - 2));
      EXPECT_DOUBLE_EQ(row.stake, expected);
      highest_level = std::max(highest_level, row.level);
    }
    EXPECT_EQ(rounds.back().balance, table.records().back().balance);
  }
  EXPECT_GE(highest_level, 3);
}

}  // namespace
}  // namespace orvanta::simhost
