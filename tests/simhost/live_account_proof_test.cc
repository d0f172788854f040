// The run's money is the table's in every host timing: thousands of seeded
// live runs on a simulated table that answers at once, with betting phases
// and spins of random lengths and one answer in twenty missed, on every
// table of the catalogue, both modes, pauses and progressions, base units
// that the table cannot stake among them. The table keeps its own account.
//
// After every settled round and at the end the run's balance is the
// table's to the cent; every run ends in one of the four outcomes; nothing
// is refused but a base unit that the amounts alone refuse (before the
// run's first host call) or whose first stake the chips make otherwise
// (before its first click). A round debited although it laid nothing, or
// settled on nothing, parts the two accounts.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/system_env.h"
#include "simhost/catalogue.h"
#include "simhost/recording_pointer.h"
#include "simhost/simulated_table.h"
#include "simhost/virtual_clock.h"
#include "strategy/live/live_run.h"
#include "strategy/rules/money.h"
#include "strategy/rules/splitmix64.h"
#include "wheel/wheel.h"

namespace orvanta::simhost {
namespace {

#ifdef ORVANTA_ACCOUNT_RUNS
constexpr std::uint64_t kRuns = ORVANTA_ACCOUNT_RUNS;
#else
constexpr std::uint64_t kRuns = 9400;
#endif

// A seeded stream for the run's settings, apart from the wheel's.
class Draws {
 public:
  explicit Draws(std::uint64_t seed) : state_(splitmix64_mix(seed ^ 0x5eedf00dULL)) {}
  std::uint64_t next() { return splitmix64_mix(state_ += kSplitmix64Gamma); }
  // 0 to n - 1.
  long long below(long long n) {
    return static_cast<long long>(next() % static_cast<std::uint64_t>(n));
  }
  bool one_in(long long n) { return below(n) == 0; }

 private:
  std::uint64_t state_;
};

struct TableChoice {
  const char* casino;
  const char* table;
  const char* currency;
  double cannot_make;  // a base unit of whole cents that the chips do not make
};

constexpr TableChoice kTables[] = {
    {"Simulated Casino", "Simulated Roulette", "USD", 0.15},
    {"Stake_com", "Immersive Roulette", "USD", 0.1},
    {"Stake_com", "Instant Roulette", "USD", 0.15},
    {"Stake_com", "Instant Roulette", "BTC", 0.015},  // not cents: refused before
    {"Stake_us", "Pragmatic Roulette Classic", "SC", 0.15},
    {"Stake_us", "Instant Roulette", "SC", 0.15},
    {"BCGame", "BCGame Roulette", "USD", 0.03},
    {"Shuffle", "Immersive Roulette", "USD", 0.3},
};

struct RunPlan {
  TableChoice table;
  double base_unit;
  double initial_balance, goal, max_loss;
  RunSettings settings;
  bool live_stats;
};

RunPlan plan_for(std::uint64_t seed) {
  Draws draws(seed);
  RunPlan plan;
  plan.table = kTables[draws.below(std::size(kTables))];
  const std::vector<double>& chips =
      Catalogue::builtin().get_base_units(plan.table.casino, plan.table.table, plan.table.currency);
  if (draws.one_in(40)) {
    plan.base_unit = plan.table.cannot_make;
  } else if (draws.one_in(40)) {
    plan.base_unit = chips[0] + 0.005;  // half a cent more
  } else {
    plan.base_unit = chips[static_cast<std::size_t>(draws.below(draws.one_in(4) ? 4 : 2))];
  }
  const double first_stake = round2(10 * plan.base_unit);
  // Now and then a balance deep enough for the table's limit per street.
  plan.initial_balance =
      round2(first_stake * static_cast<double>(draws.one_in(6) ? 3000 : 5 + draws.below(150)));
  plan.goal = first_stake * static_cast<double>(1 + draws.below(12));
  switch (draws.below(5)) {
    case 0:
      plan.max_loss = std::numeric_limits<double>::infinity();
      break;
    case 1:
      plan.max_loss = plan.initial_balance * 1.5;  // above the balance
      break;
    default:
      plan.max_loss = first_stake * static_cast<double>(2 + draws.below(60));
  }
  const long long pause = draws.one_in(3) ? draws.below(4) : 0;
  plan.settings = {pause, draws.below(2), 1 + draws.below(5),
                   draws.one_in(2) ? "Conservative" : "Agressive"};
  plan.live_stats = draws.one_in(2);
  return plan;
}

// Counts the answers of the table's two questions that were false, and the
// clicks that lay chips.
class CountingTable final : public TableServicesWrapper {
 public:
  using TableServicesWrapper::TableServicesWrapper;
  bool can_I_bet() override { return count(target().can_I_bet()); }
  bool bet_time_closed() override { return count(target().bet_time_closed()); }
  void click_on_triple(int street_number) override {
    ++clicks;
    target().click_on_triple(street_number);
  }
  void click_at_repeat(double initial_balance) override {
    ++clicks;
    target().click_at_repeat(initial_balance);
  }
  void click_at_double(double initial_balance) override {
    ++clicks;
    target().click_at_double(initial_balance);
  }
  long long false_answers = 0;
  long long clicks = 0;

 private:
  bool count(bool answer) {
    if (!answer) ++false_answers;
    return answer;
  }
};

long long cents(double amount) { return std::llround(amount * 100); }

// The statistics window: at the start of every round it holds the run's
// balance after the round before, which must be the table's.
class AccountWindow final : public LiveGraphFactory, public LiveGraph {
 public:
  explicit AccountWindow(SimulatedTable& table) : table_(table) {}
  std::unique_ptr<LiveGraph> create(std::string_view, std::string_view, std::string_view,
                                    double) override {
    return std::make_unique<Forward>(*this);
  }
  void update_graph(std::string_view, const std::vector<long long>&,
                    const std::vector<double>& balances, double) override {
    largest_difference =
        std::max(largest_difference, std::fabs(balances.back() - table_.balance()));
    if (cents(balances.back()) != cents(table_.balance())) ++mismatches;
  }
  void keep_alive() override {}
  void run() override {}

  long long mismatches = 0;
  double largest_difference = 0;

 private:
  class Forward final : public LiveGraph {
   public:
    explicit Forward(AccountWindow& window) : window_(window) {}
    void update_graph(std::string_view label, const std::vector<long long>& spins,
                      const std::vector<double>& balances, double stake) override {
      window_.update_graph(label, spins, balances, stake);
    }
    void keep_alive() override {}
    void run() override {}

   private:
    AccountWindow& window_;
  };
  SimulatedTable& table_;
};

struct Tally {
  long long runs = 0;
  long long settled_rounds = 0;
  long long false_answers = 0;
  long long refused_by_amounts = 0;  // before the first host call
  long long refused_by_chips = 0;    // before the first click
  double largest_difference = 0;
  long long outcomes[4] = {};
};

constexpr std::string_view kOutcomes[] = {"Won", "Lost", "Tied", "Table Limit"};

void play(std::uint64_t seed, Tally& tally) {
  const RunPlan plan = plan_for(seed);
  SCOPED_TRACE("seed " + std::to_string(seed) + ": " + plan.table.casino + " / " +
               plan.table.table + " " + plan.table.currency + ", base unit " +
               std::to_string(plan.base_unit) + ", prog " + std::to_string(plan.settings.prog) +
               " " + plan.settings.option + ", pause " + std::to_string(plan.settings.pause) +
               " of " + std::to_string(plan.settings.pause_time) + " min");
  wheel::SeededWheel wheel(seed);
  VirtualClock clock;
  clock.record_sleeps(false);
  SimulatedTableOptions options;
  options.casino = plan.table.casino;
  options.table = plan.table.table;
  options.currency = plan.table.currency;
  options.balance = plan.initial_balance;
  options.kept_entries = 4;
  std::vector<double> table_balances;  // after every spin with a stake
  options.on_spin = [&table_balances](const SpinOutcome& spin) {
    if (spin.staked > 0) table_balances.push_back(spin.balance);
  };
  SimulatedTable table(Catalogue::builtin(), wheel, clock, answering_at_once(options, seed));
  CountingTable counting(table);
  AccountWindow window(table);
  RecordingPointer pointer(clock);
  LiveServices host{counting, window, pointer, clock, system_env()};
  ++tally.runs;
  try {
    Orvanta_Strategy(host, plan.table.casino, plan.table.table, plan.base_unit,
                     plan.initial_balance, plan.goal, plan.max_loss, plan.settings,
                     plan.live_stats);
  } catch (const std::invalid_argument& refused) {
    const std::string message = refused.what();
    if (table.call_count() == 0) {
      ++tally.refused_by_amounts;
    } else if (message.find("cannot be staked on this table: its chips for the stake") !=
                   std::string::npos &&
               counting.clicks == 0 && cents(table.balance()) == cents(plan.initial_balance)) {
      ++tally.refused_by_chips;
    } else {
      ADD_FAILURE() << "refused after the first click: " << message;
    }
    EXPECT_TRUE(table.records().empty());
    return;
  }
  tally.false_answers += counting.false_answers;
  EXPECT_EQ(table.refusal_count(), 0)
      << table.refusals().front().operation << ": " << table.refusals().front().reason;
  ASSERT_EQ(table.records().size(), 1u);
  const RunRecord& record = table.records().front();
  const auto outcome = std::find(std::begin(kOutcomes), std::end(kOutcomes), record.outcome);
  ASSERT_NE(outcome, std::end(kOutcomes)) << record.outcome;
  ++tally.outcomes[outcome - std::begin(kOutcomes)];
  // The run's balances: at the start of every round, after the round before,
  // and at the end; the table's after every spin that had a stake.
  ASSERT_EQ(table.saved_balances().size(), 1u);
  const std::vector<double>& run_balances = table.saved_balances().front();
  ASSERT_EQ(run_balances.size(), table_balances.size() + 1);
  tally.settled_rounds += static_cast<long long>(table_balances.size());
  for (std::size_t round = 0; round < table_balances.size(); ++round) {
    tally.largest_difference = std::max(tally.largest_difference,
                                        std::fabs(run_balances[round + 1] - table_balances[round]));
    EXPECT_EQ(cents(run_balances[round + 1]), cents(table_balances[round]))
        << "after round " << round + 1;
  }
  tally.largest_difference = std::max({tally.largest_difference, window.largest_difference,
                                       std::fabs(record.balance - table.balance())});
  EXPECT_EQ(cents(record.balance), cents(table.balance()));
  EXPECT_EQ(window.mismatches, 0);
  EXPECT_GE(table.balance(), 0);
}

TEST(LiveAccountOnATableThatAnswersAtOnce, TheRunsBalanceIsTheTablesInEveryRun) {
  Tally tally;
  for (std::uint64_t seed = 1; seed <= kRuns; ++seed) {
    play(seed, tally);
    if (::testing::Test::HasFatalFailure()) break;
  }
  std::printf(
      "%lld runs, %lld settled rounds, %lld false answers, largest difference %.2f; refused: "
      "%lld by the amounts, %lld by the chips of the first stake; Won %lld, Lost %lld, Tied %lld, "
      "Table Limit %lld\n",
      tally.runs, tally.settled_rounds, tally.false_answers, tally.largest_difference,
      tally.refused_by_amounts, tally.refused_by_chips, tally.outcomes[0], tally.outcomes[1],
      tally.outcomes[2], tally.outcomes[3]);
  EXPECT_EQ(tally.runs, static_cast<long long>(kRuns));
  EXPECT_GT(tally.false_answers, 0);
  EXPECT_GT(tally.refused_by_amounts, 0);
  EXPECT_GT(tally.refused_by_chips, 0);
  EXPECT_EQ(tally.largest_difference, 0);
  for (const long long count : tally.outcomes) EXPECT_GT(count, 0);
}

}  // namespace
}  // namespace orvanta::simhost
