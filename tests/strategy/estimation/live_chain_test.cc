// The live rule's chain against the plain walk it replaced
// (live_odds_reference.h) over a table of rules, its answer on any threads
// and in any order of the series, its progress, and one round of it
// against the live money path's own functions.

#include "strategy/estimation/internal/live_chain.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <iterator>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "parallel/thread_pool.h"
#include "strategy/estimation/live_chance.h"
#include "strategy/estimation/live_odds.h"
#include "strategy/rules/errors.h"
#include "strategy/rules/money.h"
#include "tests/strategy/estimation/live_odds_reference.h"

namespace orvanta {
namespace {

// Infinity stands for an absent limit, so the same numeric fields serve rules with and without
// one.
constexpr double kNoLimit = std::numeric_limits<double>::infinity();

// One row of the rule table, its fields in the order rule_of hands them to live_rule. The mode is
// a plain C string so that the struct can also fill a constexpr array.
struct RuleCase {
  double base_unit;
  long long prog;
  const char* mode;
  double initial_balance, goal, max_loss, max_street;
};

// Names the rule in SCOPED_TRACE, since a failure inside a loop over rules would not otherwise
// tell which one broke. std::to_string gives six decimals, enough to tell 0.05 from 0.07.
std::string name_of(const RuleCase& c) {
  return std::string(c.mode) + " prog " + std::to_string(c.prog) + " base " +
         std::to_string(c.base_unit) + " " + std::to_string(c.initial_balance) + "/" +
         std::to_string(c.goal) + "/" + std::to_string(c.max_loss) + " street " +
         std::to_string(c.max_street);
}

LiveMoneyRule rule_of(const RuleCase& c) {
  return live_rule(c.base_unit, c.prog, c.mode, c.initial_balance, c.goal, c.max_loss,
                   c.max_street);
}

// Each mode gets three limit settings for each of progs 1 to 5 and then five special cases, 20
// rules a mode and 40 in all.
std::vector<RuleCase> rules() {
  std::vector<RuleCase> cases;
  for (const char* mode : {"Agressive", "Conservative"}) {
    for (long long prog = 1; prog <= 5; ++prog) {
      cases.push_back({0.1, prog, mode, 100, 10, 50, kNoLimit});
      cases.push_back({0.1, prog, mode, 100, 10, 50, 1.0});
      cases.push_back({0.05, prog, mode, 40, 3, 25, 0.8});
    }
    cases.push_back({0.1, 3, mode, 100, 0, 50, kNoLimit});    // won at the start
    // The floor is 99.5, and a first stake of 1 from 100 would leave 99.
    cases.push_back({0.1, 3, mode, 100, 10, 0.5, kNoLimit});  // no round: tied
    // In "Conservative" the walk can come back: 100 loses 1 to 99, stake 3 wins 0.6 to 99.6, and
    // stake 2 wins 0.4 to 100 again. Such a loop has no longest run, so its chances have to be
    // summed as a series.
    cases.push_back({0.1, 3, mode, 100, 0.2, 4, kNoLimit});   // returns to the start
    cases.push_back({0.07, 4, mode, 50, 6, 30, 0.5});         // a first stake not rounded
    cases.push_back({0.1, 2, mode, 100, 10, kNoLimit, 2.0});  // no loss limit
  }
  return cases;
}

// Chances and expectations are sums of many rounded terms, and the two methods may add them in
// different orders, so they get a tolerance. Stakes, levels, counts and balances must match
// exactly.
TEST(LiveChain, AgreesWithThePlainWalk) {
  for (const RuleCase& c : rules()) {
    SCOPED_TRACE(name_of(c));
    const LiveMoneyRule rule = rule_of(c);
    const LiveOdds chain = live_odds(rule);
    const LiveOdds plain = testing_reference::reference_live_odds(rule);
    EXPECT_NEAR(chain.won, plain.won, 1e-12);
    EXPECT_NEAR(chain.lost, plain.lost, 1e-12);
    EXPECT_NEAR(chain.tied, plain.tied, 1e-12);
    EXPECT_NEAR(chain.table_limit, plain.table_limit, 1e-12);
    EXPECT_NEAR(chain.expected_final_balance, plain.expected_final_balance, 1e-9);
    EXPECT_NEAR(chain.expected_loss, plain.expected_loss, 1e-9);
    // The tolerance is relative because rounds and stakes grow with the length of the run. Where
    // no round is played it becomes 0, and the chain must then give exactly 0.
    EXPECT_NEAR(chain.expected_rounds, plain.expected_rounds, 1e-9 * plain.expected_rounds);
    EXPECT_NEAR(chain.expected_staked, plain.expected_staked, 1e-9 * plain.expected_staked);
    EXPECT_EQ(chain.largest_stake, plain.largest_stake);
    EXPECT_EQ(chain.largest_level, plain.largest_level);
    EXPECT_EQ(chain.states, plain.states);
    EXPECT_EQ(chain.series, plain.series);
    // An ASSERT, because the loop below indexes both lists by the same position.
    ASSERT_EQ(chain.final_balances.size(), plain.final_balances.size());
    for (std::size_t i = 0; i < plain.final_balances.size(); ++i) {
      // Balances are compared without tolerance and by position, so the chain must also list them
      // in the reference's rising order.
      EXPECT_EQ(chain.final_balances[i].balance, plain.final_balances[i].balance) << i;
      EXPECT_NEAR(chain.final_balances[i].chance, plain.final_balances[i].chance, 1e-12) << i;
    }
  }
}

// Compares the stored bytes, which is stricter than == on zeros: 0.0 and -0.0 count as different
// here.
bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

void expect_same_bits(const LiveOdds& a, const LiveOdds& b) {
  EXPECT_TRUE(same_bits(a.won, b.won));
  EXPECT_TRUE(same_bits(a.lost, b.lost));
  EXPECT_TRUE(same_bits(a.tied, b.tied));
  EXPECT_TRUE(same_bits(a.table_limit, b.table_limit));
  EXPECT_TRUE(same_bits(a.expected_final_balance, b.expected_final_balance));
  EXPECT_TRUE(same_bits(a.expected_rounds, b.expected_rounds));
  EXPECT_TRUE(same_bits(a.expected_staked, b.expected_staked));
  EXPECT_EQ(a.states, b.states);
  EXPECT_EQ(a.series, b.series);
  ASSERT_EQ(a.final_balances.size(), b.final_balances.size());
  for (std::size_t i = 0; i < a.final_balances.size(); ++i) {
    EXPECT_TRUE(same_bits(a.final_balances[i].chance, b.final_balances[i].chance)) << i;
  }
}

// More series than one round of the search takes, so that several rounds
// run on the threads.
constexpr RuleCase kManySeries[] = {
    {0.1, 3, "Conservative", 1000, 100, 250, kNoLimit},
    {0.1, 2, "Agressive", 1000, 60, 200, 5.0},
};

TEST(LiveChain, TheSameOnAnyThreadsAndInAnyOrder) {
  parallel::ThreadPool pool(4);
  LiveOddsOptions on_pool;
  on_pool.for_each = [&](std::size_t count, const std::function<void(std::size_t)>& task) {
    pool.for_each(count, task);
  };
  on_pool.share_small_work = true;
  LiveOddsOptions backwards;
  backwards.for_each = [](std::size_t count, const std::function<void(std::size_t)>& task) {
    for (std::size_t i = count; i-- > 0;) task(i);
  };
  backwards.share_small_work = true;
  for (const RuleCase& c : kManySeries) {
    SCOPED_TRACE(name_of(c));
    const LiveMoneyRule rule = rule_of(c);
    const LiveOdds alone = live_odds(rule);
    ASSERT_GT(alone.series, 256u);
    {
      SCOPED_TRACE("on four threads");
      expect_same_bits(live_odds(rule, on_pool), alone);
    }
    {
      SCOPED_TRACE("backwards");
      expect_same_bits(live_odds(rule, backwards), alone);
    }
    EXPECT_TRUE(same_bits(LiveChance(rule, on_pool).at_start(), alone.won));
  }
}

TEST(LiveChain, RefusesPastTheLimitOnAnyThreads) {
  parallel::ThreadPool pool(3);
  LiveOddsOptions options{1000,
                          [&](std::size_t count, const std::function<void(std::size_t)>& task) {
                            pool.for_each(count, task);
                          },
                          true, true};
  const LiveMoneyRule rule = rule_of(kManySeries[0]);
  for (const bool threads : {false, true}) {
    SCOPED_TRACE(threads ? "on threads" : "alone");
    LiveOddsOptions limited = options;
    if (!threads) limited.for_each = nullptr;
    EXPECT_THROW(live_odds(rule, limited), std::length_error);
  }
  // The limit is the state count itself: at it the chain fits.
  const std::uint64_t states = live_odds(rule).states;
  EXPECT_NO_THROW(live_odds(rule, LiveOddsOptions{states, options.for_each, true, true}));
  EXPECT_THROW(live_odds(rule, LiveOddsOptions{states - 1, options.for_each, true, true}),
               std::length_error);
}

// The count before the work takes every later series that starts below the
// target for at least as large as the lowest: in whole cents a series is
// the same walk wherever it starts, with more room above the loss floor
// the higher it starts. So a limit at the state count itself still fits,
// and one below it is refused, by the count or the work.
TEST(LiveChain, LaterSeriesGrowWithTheirMarkAndTheCountNeverRefusesARunThatFits) {
  constexpr RuleCase kRules[] = {
      {0.1, 3, "Conservative", 1000, 100, 250, kNoLimit},
      {0.1, 2, "Agressive", 1000, 60, 200, 5.0},
      {0.1, 3, "Agressive", 1000, 100, 500, kNoLimit},
      {0.05, 1, "Conservative", 200, 30, 100, kNoLimit},
      {1, 5, "Conservative", 5000, 500, 2500, 50},
      {0.25, 2, "Agressive", 300, 40, 150, kNoLimit},
      {0.1, 3, "Conservative", 100, 10, 50, 1.0},
  };
  for (const RuleCase& c : kRules) {
    SCOPED_TRACE(name_of(c));
    const LiveMoneyRule rule = rule_of(c);
    const estimation_internal::LiveChain chain =
        estimation_internal::explore_live_chain(rule, {}, {});
    const double target = c.initial_balance + c.goal;
    std::uint64_t least = 0;
    bool seen = false;
    for (const estimation_internal::LiveSeries& series : chain.series) {  // by rising mark
      if (series.first || !(series.mark < target)) continue;
      if (seen) {
        EXPECT_GE(series.states, least) << series.mark;
      }
      least = series.states;
      seen = true;
    }
    EXPECT_TRUE(seen);
    EXPECT_NO_THROW(live_odds(rule, chain.states));
    EXPECT_THROW(live_odds(rule, chain.states - 1), TooManyStates);
  }
}

// Where the table's limit caps the stakes, every later series holds as many
// states as the lowest, and the count before the work (the run's own start,
// walked, and the later series found times the lowest) is the state count:
// a limit one short is refused before any progress is reported.
TEST(LiveChain, CountsTheRunsOwnStartBeforeTheWork) {
  constexpr RuleCase kRules[] = {
      {0.1, 3, "Agressive", 1000, 100, 500, 20},
      {0.1, 3, "Conservative", 1000, 20, 500, 20},
  };
  for (const RuleCase& c : kRules) {
    SCOPED_TRACE(name_of(c));
    const LiveMoneyRule rule = rule_of(c);
    const std::uint64_t states = live_odds(rule).states;
    int reports = 0;
    LiveOddsOptions options;
    options.max_states = states - 1;
    EXPECT_THROW(live_odds(rule, options, [&](const LiveOddsProgress&) { ++reports; }),
                 TooManyStates);
    EXPECT_EQ(reports, 0);
    options.max_states = states;
    EXPECT_EQ(live_odds(rule, options).states, states);
  }
}

// Work that the count before it finds too small to share stays on the
// calling thread; larger work is spread, with the same answer.
TEST(LiveChain, SharesOnlyWorkLargeEnoughToShare) {
  std::size_t calls = 0;
  LiveOddsOptions counted;
  counted.for_each = [&](std::size_t count, const std::function<void(std::size_t)>& task) {
    ++calls;
    for (std::size_t i = 0; i < count; ++i) task(i);
  };
  struct Case {
    RuleCase rule;
    bool shared;
  };
  const Case kCases[] = {
      {{0.1, 3, "Agressive", 100, 10, 50, kNoLimit}, false},
      {{0.1, 3, "Conservative", 100, 10, 50, kNoLimit}, false},
      {{0.1, 3, "Conservative", 1000, 100, 500, kNoLimit}, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(name_of(c.rule));
    const LiveMoneyRule rule = rule_of(c.rule);
    calls = 0;
    const LiveOdds odds = live_odds(rule, counted);
    EXPECT_EQ(calls > 0, c.shared);
    expect_same_bits(odds, live_odds(rule));
  }
}

// A run far beyond the limit is refused before the work: no progress is
// reported, on threads or alone.
TEST(LiveChain, RefusesARunFarBeyondTheLimitBeforeTheWork) {
  parallel::ThreadPool pool(3);
  const ForEachIndex on_pool = [&](std::size_t count,
                                   const std::function<void(std::size_t)>& task) {
    pool.for_each(count, task);
  };
  for (const char* mode : {"Agressive", "Conservative"}) {
    for (const bool threads : {false, true}) {
      SCOPED_TRACE(std::string(mode) + (threads ? " on threads" : " alone"));
      const LiveMoneyRule rule = live_rule(0.1, 3, mode, 100000, 10000, 50000, kNoLimit);
      int reports = 0;
      LiveOddsOptions options;
      if (threads) options.for_each = on_pool;
      EXPECT_THROW(live_odds(rule, options, [&](const LiveOddsProgress&) { ++reports; }),
                   TooManyStates);
      EXPECT_EQ(reports, 0);
    }
  }
}

// The live chain's refusal is a TooManyStates in both modes, from the odds
// and the chance from a state alike.
TEST(LiveChain, RefusesWithTooManyStates) {
  for (const char* mode : {"Agressive", "Conservative"}) {
    SCOPED_TRACE(mode);
    const LiveMoneyRule rule = live_rule(0.1, 3, mode, 1000, 100, 500, kNoLimit);
    const std::uint64_t states = live_odds(rule).states;
    EXPECT_THROW(live_odds(rule, states - 1), TooManyStates);
    EXPECT_THROW(live_odds(rule, 10), TooManyStates);
    EXPECT_THROW(LiveChance(rule, {states - 1, {}}), TooManyStates);
  }
}

// States and finished series may only rise from one report to the next. The total is held only to
// be no less than the series done, and the last report must agree with the returned odds.
TEST(LiveChain, ReportsProgressUpToTheLastSeries) {
  const LiveMoneyRule rule = rule_of({0.1, 3, "Conservative", 1000, 100, 500, kNoLimit});
  std::vector<LiveOddsProgress> reports;
  const LiveOdds odds =
      live_odds(rule, LiveOddsOptions{}, [&](const LiveOddsProgress& p) { reports.push_back(p); });
  // With fewer than two reports the comparison of neighbours below would check nothing.
  ASSERT_GE(reports.size(), 2u);
  for (std::size_t i = 1; i < reports.size(); ++i) {
    EXPECT_LE(reports[i - 1].states, reports[i].states);
    EXPECT_LE(reports[i - 1].series_done, reports[i].series_done);
  }
  for (const LiveOddsProgress& report : reports) {
    EXPECT_LE(report.series_done, report.series_total);
  }
  EXPECT_EQ(reports.back().states, odds.states);
  EXPECT_EQ(reports.back().series_done, odds.series);
  EXPECT_EQ(reports.back().series_total, odds.series);
}

// A progress report that throws ends the work on the threads too, and its
// exception comes back.
TEST(LiveChain, AThrowingProgressReportEndsTheWork) {
  parallel::ThreadPool pool(4);
  LiveOddsOptions options;
  options.for_each = [&](std::size_t count, const std::function<void(std::size_t)>& task) {
    pool.for_each(count, task);
  };
  options.share_small_work = true;
  const LiveMoneyRule rule = rule_of({0.1, 3, "Conservative", 1000, 100, 500, kNoLimit});
  int reports = 0;
  EXPECT_THROW(live_odds(rule, options,
                         [&](const LiveOddsProgress&) {
                           ++reports;
                           throw std::runtime_error("stopped");
                         }),
               std::runtime_error);
  EXPECT_EQ(reports, 1);
}

// One round from each state the chain visits, against the live money
// path's functions: the chain's shortcuts keep its arithmetic.
TEST(LiveChain, PlaysEachRoundAsTheMoneyPath) {
  using namespace estimation_internal;
  for (const RuleCase& c : {RuleCase{0.1, 3, "Conservative", 100, 10, 50, 1.0},
                            RuleCase{0.07, 4, "Conservative", 50, 6, 30, 0.5},
                            RuleCase{0.05, 2, "Agressive", 40, 3, 25, 0.8}}) {
    SCOPED_TRACE(name_of(c));
    const LiveMoneyRule rule = rule_of(c);
    const LiveChain chain = explore_live_chain(rule, {}, {});
    // One walker serves all series of the rule, so what it keeps between calls must not change a
    // later series.
    LiveSeriesWalker walker(rule);
    std::uint64_t checked = 0;
    for (const LiveSeries& series : chain.series) {
      std::vector<LiveState> visited;
      LiveSeries again;
      // Walks the series again from its mark and first stake, this time collecting the states it
      // passes through.
      walker.solve(series.mark, series.first, kDefaultLiveMaxStates, again, &visited);
      for (const LiveState& state : visited) {
        const LiveMoney money{state.balance, series.mark, state.level, state.bet_amount};
        // A visited state is one where a round is played; states where the run stops must not be
        // in the list.
        ASSERT_TRUE(live_round_allowed(rule, money.balance, money.bet_amount, money.bet_amount));
        const LiveRounds::Round round =
            walker.rounds().round(state.balance, series.mark, state.level, state.bet_amount);
        // The money path takes the stake off first and then settles the round, so both outcomes
        // below start from the same debited balance.
        const double staked = live_staked(money.bet_amount, 0);
        const LiveMoney debited{live_debit(money.balance, staked), money.initial_balance_1,
                                money.Level, money.bet_amount};
        const WonRound won = live_won_round(rule, debited, staked);
        const LiveMoney lost = live_lost_round(rule, debited);
        // The reported stake is the rounded one, while the debit above works on the unrounded
        // amount.
        ASSERT_TRUE(same_bits(round.stake, round2(staked)));
        ASSERT_TRUE(same_bits(round.won.balance, won.money.balance));
        ASSERT_TRUE(same_bits(round.won.bet_amount, won.money.bet_amount));
        ASSERT_EQ(round.won.level, won.money.Level);
        // The kind steers where the walk goes next: kSeries when the win ends the series, kInner
        // when the series goes on and another round is allowed. A wrong kind would misplace the
        // chance even with correct balances.
        ASSERT_EQ(round.won.kind == LiveKind::kSeries, won.series_over);
        if (!won.series_over) {
          ASSERT_EQ(round.won.kind == LiveKind::kInner,
                    live_round_allowed(rule, won.money.balance, won.money.bet_amount,
                                       won.money.bet_amount));
        }
        ASSERT_TRUE(same_bits(round.lost.balance, lost.balance));
        ASSERT_TRUE(same_bits(round.lost.bet_amount, lost.bet_amount));
        ASSERT_EQ(round.lost.level, lost.Level);
        // A loss has no series end to check, so its kind depends only on whether the next stake is
        // allowed.
        ASSERT_EQ(round.lost.kind == LiveKind::kInner,
                  live_round_allowed(rule, lost.balance, lost.bet_amount, lost.bet_amount));
        ++checked;
      }
    }
    // The visited states of all series add up to the chain's own count, so none was left out or
    // counted twice.
    EXPECT_EQ(checked, chain.states);
  }
}

// Each "Conservative" series walked in whole cents against the same walk
// in doubles, which plays each round by LiveRounds::round: the same states
// in the same order and every sum to the last bit.
TEST(LiveChain, TheWalkInCentsIsTheWalkInDoubles) {
  using namespace estimation_internal;
  // The last with the progression factor of 1.2 that a scripting host may
  // give: stakes of 0.10 and 0.12 move the balances by multiples of 2 cents,
  // until one of 0.24 (won: 0.29) takes the quantum to 1 cent during the
  // first series' walk, which starts again.
  constexpr RuleCase kCases[] = {
      {0.1, 3, "Conservative", 100, 10, 50, kNoLimit},
      {0.1, 3, "Conservative", 100, 10, 50, 1.0},
      {0.07, 4, "Conservative", 50, 6, 30, 0.5},
      {0.05, 2, "Conservative", 40, 3, 25, 0.8},
      {0.01, 5, "Conservative", 20, 2.37, 11.11, kNoLimit},
      {0.1, 3, "Conservative", 20, 4, 60, kNoLimit},  // a loss floor below 0
      {0.1, 2, "Conservative", 100, 10, kNoLimit, 2.0},
      {0.01, 1, "Conservative", 5, 0.5, 2.5, kNoLimit},
  };
  for (const RuleCase& c : kCases) {
    SCOPED_TRACE(name_of(c));
    LiveMoneyRule rule = rule_of(c);
    if (&c == &kCases[std::size(kCases) - 1]) rule.prog_factor = 1.2;
    const LiveChain chain = explore_live_chain(rule, {}, {});
    LiveSeriesWalker in_cents(rule);
    LiveSeriesWalker in_doubles(rule);
    in_doubles.walk_in_cents(false);
    for (const LiveSeries& series : chain.series) {
      SCOPED_TRACE(series.mark);
      std::vector<LiveState> cents_states;
      std::vector<LiveState> double_states;
      LiveSeries a;
      LiveSeries b;
      in_cents.solve(series.mark, series.first, kDefaultLiveMaxStates, a, &cents_states);
      in_doubles.solve(series.mark, series.first, kDefaultLiveMaxStates, b, &double_states);
      ASSERT_EQ(cents_states.size(), double_states.size());
      for (std::size_t i = 0; i < cents_states.size(); ++i) {
        ASSERT_TRUE(same_bits(cents_states[i].balance, double_states[i].balance)) << i;
        ASSERT_TRUE(same_bits(cents_states[i].bet_amount, double_states[i].bet_amount)) << i;
        ASSERT_EQ(cents_states[i].level, double_states[i].level) << i;
      }
      EXPECT_EQ(a.states, b.states);
      for (const auto& [x, y] : {std::pair{a.won, b.won},
                                 {a.lost, b.lost},
                                 {a.tied, b.tied},
                                 {a.table_limit, b.table_limit},
                                 {a.balance, b.balance},
                                 {a.rounds, b.rounds},
                                 {a.staked, b.staked},
                                 {a.again, b.again},
                                 {a.largest_stake, b.largest_stake}}) {
        EXPECT_TRUE(same_bits(x, y)) << x << " against " << y;
      }
      EXPECT_EQ(a.largest_level, b.largest_level);
      for (const auto& [x, y] : {std::pair{&a.ends, &b.ends}, {&a.exits, &b.exits}}) {
        ASSERT_EQ(x->size(), y->size());
        for (std::size_t i = 0; i < x->size(); ++i) {
          EXPECT_TRUE(same_bits((*x)[i].first, (*y)[i].first)) << i;
          EXPECT_TRUE(same_bits((*x)[i].second, (*y)[i].second)) << i;
        }
      }
    }
  }
}

}  // namespace
}  // namespace orvanta
