// The simulated run against its worked runs, and the fast loop against the
// rule played step by step.

#include "strategy/estimation/simulated_run.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "strategy/rules/bet_sizing.h"
#include "strategy/rules/money.h"
#include "tests/fakes/interesting_amounts.h"
#include "wheel/wheel.h"

namespace orvanta {
namespace {

using ::testing::StartsWith;
using ::testing::ThrowsMessage;
using wheel::ScriptedSpins;
using wheel::SeededWheel;

struct SpinRow {
  double pocket;
  double stake;
  double balance;
  int Level;
  double initial_balance_1;
};

struct PlayedRun {
  std::vector<SpinRow> rows;
  bool reached_goal;
};

// The run played step by step as the rule states it, asking find_bet_amount
// before every spin, for every stake and for every credit.
PlayedRun play_step_by_step(SpinSource& spins, double base_unit, double initial_balance_in,
                            double goal_in, double max_loss_in) {
  const double initial_balance = round2(initial_balance_in);
  double initial_balance_1 = initial_balance;
  double balance = initial_balance;
  const double max_loss = round2(max_loss_in);
  const double goal = round2(goal_in);
  int Level = 1;
  PlayedRun run;
  for (;;) {
    const double N = find_bet_amount(Level, 3, base_unit, "Agressive", balance, initial_balance_1);
    // A stake whose credit would pass every finite amount is never staked.
    const bool stakeable = std::isfinite(round2((12 * N) / 10));
    if (!(stakeable && balance >= (initial_balance - max_loss) + N &&
          balance < initial_balance + goal)) {
      break;
    }
    const double result = spins.spin_wheel();
    const double bet_amount =
        find_bet_amount(Level, 3, base_unit, "Agressive", balance, initial_balance_1);
    balance = round2(balance - bet_amount);
    if (4 <= result && result <= 33) {
      const double A =
          find_bet_amount(Level, 3, base_unit, "Agressive", balance, initial_balance_1);
      balance = balance + round2((12 * A) / 10);
      if (balance > initial_balance_1) {
        Level = 1;
        initial_balance_1 = balance;
      }
    } else {
      Level = Level + 1;
    }
    run.rows.push_back({result, bet_amount, balance, Level, initial_balance_1});
  }
  run.reached_goal = balance >= initial_balance + goal;
  return run;
}

TEST(SimulatedRun, WorkedRuns) {
  struct Case {
    const char* name;
    double base_unit, initial_balance, goal, max_loss;
    std::vector<SpinRow> rows;
    std::string_view answer;
  };
  const Case kCases[] = {
      {"run 1",
       1,
       100,
       3,
       50,
       {{0, 10, 90, 2, 100}, {20, 30, 96, 2, 100}, {5, 30, 102, 1, 102}, {8, 10, 104, 1, 104}},
       kYes},
      {"run 2",
       1,
       100,
       5,
       50,
       {{17, 10, 102, 1, 102}, {0, 10, 92, 2, 102}, {35, 30, 62, 3, 102}},
       kNo},
      {"run 3", 0.5, 50, 3, 20, {{2, 5, 45, 2, 50}, {10, 15, 48, 2, 50}, {36, 15, 33, 3, 50}}, kNo},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    std::vector<double> pockets;
    for (const auto& row : c.rows) pockets.push_back(row.pocket);

    ScriptedSpins step_spins(pockets);
    const PlayedRun played =
        play_step_by_step(step_spins, c.base_unit, c.initial_balance, c.goal, c.max_loss);
    ASSERT_EQ(played.rows.size(), c.rows.size());
    for (std::size_t i = 0; i < c.rows.size(); ++i) {
      SCOPED_TRACE("spin " + std::to_string(i + 1));
      EXPECT_EQ(played.rows[i].stake, c.rows[i].stake);
      EXPECT_EQ(played.rows[i].balance, c.rows[i].balance);
      EXPECT_EQ(played.rows[i].Level, c.rows[i].Level);
      EXPECT_EQ(played.rows[i].initial_balance_1, c.rows[i].initial_balance_1);
    }

    ScriptedSpins spins(pockets);
    EXPECT_EQ(Orvanta_Simulator(spins, c.base_unit, c.initial_balance, c.goal, c.max_loss),
              c.answer);
    EXPECT_EQ(spins.spins_drawn(), pockets.size());
  }
}

// Whether the run asks for a spin at all: an empty script fails at the
// first request.
bool plays_a_spin(double base_unit, double initial_balance, double goal, double max_loss) {
  ScriptedSpins none({});
  try {
    Orvanta_Simulator(none, base_unit, initial_balance, goal, max_loss);
    return false;
  } catch (const std::out_of_range&) {
    return true;
  }
}

TEST(SimulatedRun, RunsThatEndBeforeTheFirstSpin) {
  struct Case {
    const char* name;
    double base_unit, initial_balance, goal, max_loss;
    bool plays;
    std::string_view answer_if_not;
  };
  constexpr Case kCases[] = {
      {"goal zero", 1, 100, 0, 50, false, kYes},
      {"negative goal", 1, 100, -5, 50, false, kYes},
      {"goal rounding to zero", 1, 100, 0.004, 50, false, kYes},
      {"loss limit below the first stake", 1, 100, 5, 9.99, false, kNo},
      {"loss limit exactly the first stake", 1, 100, 5, 10, true, {}},
      {"goal rounding up to a cent", 1, 100, 0.005, 50, true, {}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(plays_a_spin(c.base_unit, c.initial_balance, c.goal, c.max_loss), c.plays);
    if (!c.plays) {
      ScriptedSpins none({});
      EXPECT_EQ(Orvanta_Simulator(none, c.base_unit, c.initial_balance, c.goal, c.max_loss),
                c.answer_if_not);
    }
  }
}

TEST(SimulatedRun, PocketsFourToThirtyThreeWin) {
  for (const double pocket : {0.0, 1.0, 3.0, 3.5, 4.0, 20.0, 33.0, 33.5, 34.0, 36.0}) {
    SCOPED_TRACE(pocket);
    // One won spin of 10 credits 12 and reaches the goal of 2; a lost one
    // needs more spins than given.
    ScriptedSpins spins({pocket});
    const bool wins = pocket >= 4 && pocket <= 33;
    if (wins) {
      EXPECT_EQ(Orvanta_Simulator(spins, 1, 100, 2, 50), kYes);
    } else {
      EXPECT_THROW(Orvanta_Simulator(spins, 1, 100, 2, 50), std::out_of_range);
    }
  }
}

TEST(SimulatedRun, AWinLandingExactlyOnTheMarkKeepsTheSeries) {
  // With a base unit of 0.001 the level-1 stake is 0.01 and a won level-2
  // spin nets 0.04 - 0.03: the loss is won back to the cent, not beyond, so
  // the level stays; the next win goes beyond and reaches the goal.
  ScriptedSpins spins({0, 20, 20});
  const PlayedRun played = play_step_by_step(spins, 0.001, 100, 0.01, 50);
  ASSERT_EQ(played.rows.size(), 3u);
  EXPECT_EQ(played.rows[1].balance, 100);
  EXPECT_EQ(played.rows[1].Level, 2);
  EXPECT_EQ(played.rows[1].initial_balance_1, 100);
  EXPECT_EQ(played.rows[2].balance, 100.01);
  EXPECT_EQ(played.rows[2].Level, 1);
  EXPECT_EQ(played.rows[2].initial_balance_1, 100.01);
  EXPECT_TRUE(played.reached_goal);

  ScriptedSpins again({0, 20, 20});
  EXPECT_EQ(Orvanta_Simulator(again, 0.001, 100, 0.01, 50), kYes);
  EXPECT_EQ(again.spins_drawn(), 3u);
}

TEST(SimulatedRun, AStakeRoundingToZeroMovesNothingButTheLevel) {
  // 10 * 0.0004 rounds to 0.00: a won spin neither gains nor resets, a
  // lost one raises the level until the stakes are worth a cent.
  const std::vector<double> pockets = {20, 0, 20, 0, 0};
  ScriptedSpins spins(pockets);
  const PlayedRun played = play_step_by_step(spins, 0.0004, 100, 0.01, 0.03);
  const std::vector<SpinRow> expected = {{20, 0, 100, 1, 100},
                                         {0, 0, 100, 2, 100},
                                         {20, 0.01, 100, 2, 100},
                                         {0, 0.01, 99.99, 3, 100},
                                         {0, 0.02, 99.97, 4, 100}};
  ASSERT_EQ(played.rows.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE("spin " + std::to_string(i + 1));
    EXPECT_EQ(played.rows[i].stake, expected[i].stake);
    EXPECT_EQ(played.rows[i].balance, expected[i].balance);
    EXPECT_EQ(played.rows[i].Level, expected[i].Level);
  }
  ScriptedSpins again(pockets);
  EXPECT_EQ(Orvanta_Simulator(again, 0.0004, 100, 0.01, 0.03), kNo);
  EXPECT_EQ(again.spins_drawn(), pockets.size());
}

TEST(SimulatedRun, StakesOfZeroForEveryLevelThatCanBeWorkedOut) {
  // The smallest base unit stakes 0.00 up to beyond the last level whose
  // stake can be worked out (1025): a run plays, and draws, as far as its
  // spins go, as the rule does, whatever lies levels away.
  const double smallest = std::numeric_limits<double>::denorm_min();
  for (const std::vector<double>& pockets :
       {std::vector<double>{20, 0, 20, 0}, std::vector<double>(40, 0.0)}) {
    ScriptedSpins reference(pockets);
    EXPECT_THROW(play_step_by_step(reference, smallest, 100, 10, 50), std::out_of_range);
    ScriptedSpins spins(pockets);
    EXPECT_THROW(Orvanta_Simulator(spins, smallest, 100, 10, 50), std::out_of_range);
    EXPECT_EQ(spins.spins_drawn(), pockets.size());
  }
  // Losses up to the level past them: there the rule's stake overflows,
  // after the same spins.
  const std::vector<double> losses(1100, 0.0);
  ScriptedSpins reference(losses);
  EXPECT_THROW(play_step_by_step(reference, smallest, 100, 10, 50), std::overflow_error);
  ScriptedSpins spins(losses);
  EXPECT_THROW(Orvanta_Simulator(spins, smallest, 100, 10, 50), std::overflow_error);
  EXPECT_EQ(spins.spins_drawn(), reference.spins_drawn());
}

TEST(SimulatedRun, ABalanceExactlyAtTheTargetEndsTheRun) {
  ScriptedSpins spins({20});
  EXPECT_EQ(Orvanta_Simulator(spins, 1, 100, 2, 50), kYes);  // 100 - 10 + 12 = 102
  EXPECT_EQ(spins.spins_drawn(), 1u);
}

TEST(SimulatedRun, RefusesABaseUnitThatWouldNeverEndARun) {
  for (const double base_unit : {0.0, -0.1, std::nan(""), HUGE_VAL}) {
    SCOPED_TRACE(base_unit);
    ScriptedSpins none({});
    EXPECT_THROW(Orvanta_Simulator(none, base_unit, 100, 10, 50), std::invalid_argument);
  }
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(SimulatedRun, RefusesAmountsThatNoRunCanBePlayedWith) {
  struct Case {
    const char* name;
    double base_unit, initial_balance, goal, max_loss;
    const char* message;
  };
  constexpr Case kCases[] = {
      {"NaN base unit", kNaN, 100, 10, 50, "base_unit must be a number, not NaN"},
      {"NaN initial balance", 1, kNaN, 10, 50, "initial_balance must be a number, not NaN"},
      {"NaN goal", 1, 100, kNaN, 50, "goal must be a number, not NaN"},
      {"NaN loss limit", 1, 100, 10, kNaN, "max_loss must be a number, not NaN"},
      {"NaN before a zero base unit", 0, 100, 10, kNaN, "max_loss must be a number, not NaN"},
      {"NaN before an infinite balance", 1, kInf, kNaN, 50, "goal must be a number, not NaN"},
      {"infinite initial balance", 1, kInf, 10, 50, "initial_balance must be a finite amount"},
      {"negative infinite initial balance", 1, -kInf, 10, 50,
       "initial_balance must be a finite amount"},
      {"no goal and no loss limit", 1, 100, kInf, kInf,
       "goal and max_loss cannot both be infinite: nothing would end the run"},
      {"infinite base unit", kInf, 100, 10, 50, "base_unit must be a finite amount above zero"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    ScriptedSpins none({});
    EXPECT_THAT(
        [&] { Orvanta_Simulator(none, c.base_unit, c.initial_balance, c.goal, c.max_loss); },
        ThrowsMessage<std::invalid_argument>(StartsWith(c.message)));
  }
}

// Infinite limits are amounts like any other: the run ends where the rule's
// arithmetic ends it, played here against the rule step by step.
TEST(SimulatedRun, InfiniteLimits) {
  struct Case {
    const char* name;
    double base_unit, initial_balance, goal, max_loss;
    std::vector<double> pockets;
    std::string_view answer;
  };
  const std::vector<double> five_losses_then_wins = {0, 0, 0, 0, 0, 20, 20, 20, 20, 20, 20, 20};
  const Case kCases[] = {
      // Five losses would stop any loss limit below 310; without one the
      // level-6 wins climb back above the start.
      {"no loss limit", 1, 100, 5, kInf, five_losses_then_wins, kYes},
      // Wins raise the mark for ever; the run ends at the loss limit.
      {"goal never reached", 1, 100, kInf, 50, {20, 20, 20, 0, 0, 0}, kNo},
      {"loss limit -inf", 1, 100, 5, -kInf, {}, kNo},
      {"loss limit -inf, goal met", 1, 100, 0, -kInf, {}, kYes},
      {"goal -inf", 1, 100, -kInf, 50, {}, kYes},
      {"goal -inf without a loss limit", 1, 100, -kInf, kInf, {}, kYes},
      {"goal +inf, loss limit -inf", 1, 100, kInf, -kInf, {}, kNo},
      // The stakes double past every finite credit within a few dozen
      // losses, and such a stake is not staked.
      {"stakes beyond every amount", 1e300, 100, 5, kInf, std::vector<double>(30, 0.0), kNo},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    ScriptedSpins reference_spins(c.pockets);
    const PlayedRun played =
        play_step_by_step(reference_spins, c.base_unit, c.initial_balance, c.goal, c.max_loss);
    EXPECT_EQ(played.reached_goal ? kYes : kNo, c.answer);
    ScriptedSpins spins(c.pockets);
    EXPECT_EQ(Orvanta_Simulator(spins, c.base_unit, c.initial_balance, c.goal, c.max_loss),
              c.answer);
    EXPECT_EQ(spins.spins_drawn(), reference_spins.spins_drawn());
    EXPECT_EQ(spins.spins_drawn(), played.rows.size());
  }
}

TEST(SimulatedRun, AgreesWithTheRulePlayedStepByStep) {
  using Case = fakes::RunAmounts;
  constexpr Case kCases[] = {
      fakes::kTenthsRun,
      fakes::kUnitsRun,
      fakes::kHalvesRun,
      fakes::kTenthsRunTenfold,
      fakes::kHundredthsOfACentRun,
      fakes::kOddCentsRun,
      fakes::kSevenCentsRun,
      fakes::kLargeUnitsRun,
      // Amounts beyond whole-cent counting, played with the rounding of
      // every debit.
      fakes::kBeyondWholeCentsRun,
      {0.37, 1e9, 0.5, 3.3},
      // Infinite limits.
      {0.1, 100, 10, kInf},
      {0.1, 100, kInf, 50},
      {1, 100, -kInf, 50},
      {1, 100, 5, -kInf},
      {1e300, 100, 5, kInf},
  };
  for (const auto& c : kCases) {
    for (std::uint64_t seed = 1; seed <= 200; ++seed) {
      SCOPED_TRACE("base " + std::to_string(c.base_unit) + " max_loss " +
                   std::to_string(c.max_loss) + " seed " + std::to_string(seed));
      SeededWheel reference_wheel(seed);
      wheel::CountingSpins counted_reference(reference_wheel);
      const PlayedRun played =
          play_step_by_step(counted_reference, c.base_unit, c.initial_balance, c.goal, c.max_loss);

      SeededWheel wheel(seed);
      wheel::CountingSpins counted(wheel);
      const auto answer =
          Orvanta_Simulator(counted, c.base_unit, c.initial_balance, c.goal, c.max_loss);
      ASSERT_EQ(answer, played.reached_goal ? kYes : kNo);
      ASSERT_EQ(counted.count(), counted_reference.count());
    }
  }
}

// The whole-cents loop against the rounding of every debit over many seeds
// and the amounts of runs that land exactly on the cents where the two
// could part (fakes::threshold_runs).
TEST(SimulatedRun, WholeCentsAgreeWithTheRoundingOfEveryDebit) {
  for (const fakes::ThresholdRun& run : fakes::threshold_runs(12)) {
    const auto& [base_unit, initial_balance, goal, max_loss] = run.amounts;
    const RunLimits limits(base_unit, initial_balance, goal, max_loss);
    ASSERT_TRUE(limits.whole_cents_exact());
    StakeLadder fast_ladder(limits);
    StakeLadder rounding_ladder(limits);
    for (std::uint64_t seed = 1; seed <= 60; ++seed) {
      SCOPED_TRACE("base " + std::to_string(base_unit) + " balance " +
                   std::to_string(initial_balance) + " goal " + std::to_string(goal) +
                   " max_loss " + std::to_string(max_loss) + " seed " + std::to_string(seed));
      SeededWheel fast_wheel(seed);
      wheel::CountingSpins fast(fast_wheel);
      SeededWheel rounding_wheel(seed);
      wheel::CountingSpins rounding(rounding_wheel);
      ASSERT_EQ(play_simulated_run(fast, limits, fast_ladder),
                play_simulated_run_rounding(rounding, limits, rounding_ladder));
      ASSERT_EQ(fast.count(), rounding.count());
    }
  }
}

}  // namespace
}  // namespace orvanta
