// The success percentage: its console line, its fixed answers, and that it
// is the share of 10000 whole runs played one after the other.

#include "strategy/estimation/success_percentage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "wheel/wheel.h"

namespace orvanta {
namespace {

// Tests the estimate from the outside, with a console that keeps its lines in memory and with spin
// sources that are seeded, scripted or counted. Orvanta_Percentage writes one notice and then
// draws its spins from the source it is given, so a source can itself check that the notice came
// first. Refused amounts and failing spins show in the exception and in the lines the console
// holds afterwards.
class RecordingConsole final : public Console {
 public:
  void print_line(std::string_view line) override { lines.emplace_back(line); }
  std::vector<std::string> lines;
};

// A spin source that checks the console line came first.
class LineBeforeSpins final : public SpinSource {
 public:
  LineBeforeSpins(const RecordingConsole& console, SpinSource& spins)
      : console_(console), spins_(spins) {}
  double spin_wheel() override {
    // Exactly one line must be there at each spin, so a notice written late or written again fails
    // the test.
    if (console_.lines.size() != 1) throw std::logic_error("spun before the console line");
    return spins_.spin_wheel();
  }

 private:
  const RecordingConsole& console_;
  SpinSource& spins_;
};

TEST(SuccessPercentage, WritesItsLineOnceBeforeTheFirstRun) {
  RecordingConsole console;
  wheel::SeededWheel wheel(7);
  LineBeforeSpins spins(console, wheel);
  const double percentage = Orvanta_Percentage(spins, console, 0.1, 100, 10, 50);
  EXPECT_EQ(console.lines, std::vector<std::string>{kProbabilityNotice});
  EXPECT_GT(percentage, 0);
  EXPECT_LT(percentage, 100);
}

TEST(SuccessPercentage, ArgumentsThatPlayNoSpinGiveFixedAnswers) {
  struct Case {
    const char* name;
    double base_unit, initial_balance, goal, max_loss;
    double expected;
  };
  // With a unit of 1 the first stake is 10 x 1 = 10, which a loss limit of 9.99 does not cover:
  // 100 - 10 = 90 is below the floor of 90.01.
  constexpr Case kCases[] = {
      {"goal zero", 1, 100, 0, 50, 100.0},
      {"goal below zero", 0.1, 100, -1, 50, 100.0},
      {"loss limit below the first stake", 1, 100, 5, 9.99, 0.0},
      {"loss limit -inf", 1, 100, 5, -HUGE_VAL, 0.0},
      {"goal -inf", 1, 100, -HUGE_VAL, 50, 100.0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    RecordingConsole console;
    // An empty script throws on the first spin, so the answer must come without asking the wheel.
    wheel::ScriptedSpins none({});
    EXPECT_EQ(Orvanta_Percentage(none, console, c.base_unit, c.initial_balance, c.goal, c.max_loss),
              c.expected);
  }
}

TEST(SuccessPercentage, RefusesANaNAmountBeforeItsLine) {
  const double nan = std::nan("");
  // One NaN in each position in turn, the other three amounts valid.
  for (const auto& amounts : std::vector<std::vector<double>>{
           {nan, 100, 10, 50}, {1, nan, 10, 50}, {1, 100, nan, 50}, {1, 100, 10, nan}}) {
    SCOPED_TRACE(testing::PrintToString(amounts));
    RecordingConsole console;
    wheel::ScriptedSpins none({});
    EXPECT_THROW(Orvanta_Percentage(none, console, amounts[0], amounts[1], amounts[2], amounts[3]),
                 std::invalid_argument);
    EXPECT_TRUE(console.lines.empty());
  }
}

TEST(SuccessPercentage, IsTheShareOfTenThousandRunsInSequence) {
  // The same wheel, played run by run, counts the same successes.
  wheel::SeededWheel run_by_run_wheel(2026);
  wheel::CountingSpins run_by_run(run_by_run_wheel);
  int successes = 0;
  for (int i = 0; i < kRepetitions; ++i) {
    if (Orvanta_Simulator(run_by_run, 0.1, 100, 10, 50) == kYes) ++successes;
  }
  wheel::SeededWheel wheel(2026);
  wheel::CountingSpins counted(wheel);
  RecordingConsole console;
  EXPECT_EQ(Orvanta_Percentage(counted, console, 0.1, 100, 10, 50),
            to_percentage(successes, kRepetitions));
  // Equal counts show that the runs follow each other on one wheel, with no spin drawn between
  // them or after the last.
  EXPECT_EQ(counted.count(), run_by_run.count());
}

TEST(SuccessPercentage, CountsBecomeHundredthsOfAPercent) {
  struct Case {
    int count;
    double percentage;
  };
  constexpr Case kCases[] = {{0, 0.0},      {1, 0.01},      {431, 4.31},
                             {9999, 99.99}, {10000, 100.0}, {5005, 50.05}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.count);
    // Compared as exact doubles: 431 must give the same double as the literal 4.31, so an error in
    // the last bit fails.
    EXPECT_EQ(to_percentage(c.count, kRepetitions), c.percentage);
  }
}

TEST(SuccessPercentage, ASpinSourceFailureEndsTheEstimate) {
  RecordingConsole console;
  // The five spins run out before the estimate is done; the source's exception comes out instead
  // of a percentage based on fewer runs.
  wheel::ScriptedSpins few({0, 20, 5, 8, 17});
  EXPECT_THROW(Orvanta_Percentage(few, console, 1, 100, 3, 50), std::out_of_range);
  EXPECT_EQ(console.lines.size(), 1u);
}

}  // namespace
}  // namespace orvanta
