// The simulated run: one whole run of the strategy's money rule against
// simulated spins, answering whether it reached its goal.
//
// The run stakes on the ten streets 4 to 33 with progression factor 3 in the
// "Agressive" mode, so a spin wins on the pockets 4 to 33 and credits twelve
// tenths of its stake. Before every spin it checks that losing the spin
// would leave the balance at or above the loss floor and that the goal is
// not yet met.
//
// In the "Agressive" mode the stake depends on the level alone, so a
// StakeLadder works each level's stake, credit and continuation threshold
// out once, with the very calls and arithmetic the rule prescribes, and the
// runs of one estimate share it. The loop itself is a template so that a
// concrete spin source is called without virtual dispatch.
//
// The balance is a double and every comparison is made on it, as the rule
// says: a won spin's credit is added without rounding, so the balance may
// lie a hair above or below a whole cent. But the rounded debit of the next
// spin always lands on a whole cent again, and for amounts below a billion
// it lands exactly on (cents before - stake cents) / 100, because the
// double's error is far below half a cent. The loop therefore carries the
// whole cents as an integer (one integer addition per spin) and derives the
// double from them, instead of carrying the double through a chain of
// rounding operations; larger amounts take the rounding path.

#ifndef ORVANTA_STRATEGY_ESTIMATION_SIMULATED_RUN_H_
#define ORVANTA_STRATEGY_ESTIMATION_SIMULATED_RUN_H_

#include <cmath>
#include <cstddef>
#include <string_view>
#include <vector>

#include "strategy/host/spin_source.h"
#include "strategy/rules/money.h"

namespace orvanta {

inline constexpr std::string_view kYes = "yes";
inline constexpr std::string_view kNo = "no";

// The progression factor of simulated runs.
inline constexpr double kSimulatedProg = 3;

// Refuses, with std::invalid_argument, the amounts of a run that no run can
// be played with, before anything else is done with them:
//   - NaN in any amount: "<name> must be a number, not NaN", checked first;
//   - an infinite initial_balance;
//   - a goal and a loss limit both +inf: nothing would end the run.
// Other infinities are amounts like any other: a +inf max_loss is no loss
// limit (the floor is -inf, so every finite stake may be lost), a +inf goal
// is never reached (the run ends at the loss limit), a -inf max_loss puts
// the floor above every balance (no spin, "no" unless the goal is already
// met) and a -inf goal is met at once ("yes").
void check_run_amounts(double initial_balance, double goal, double max_loss);

// The amounts of a run after rounding. Throws std::invalid_argument for what
// check_run_amounts refuses (a NaN base unit first of all), and unless
// base_unit is finite and above zero (a zero stake would never end a run).
// A stake whose credit, twelve tenths of it, passes every finite amount
// cannot be staked: the continuation test fails on it even without a loss
// limit.
struct RunLimits {
  RunLimits(double base_unit, double initial_balance, double goal, double max_loss);

  double base_unit;
  double initial_balance;  // rounded to two decimals
  double goal;             // rounded to two decimals
  double max_loss;         // rounded to two decimals

  // Whether every balance and stake of a run stays far enough below 2^53
  // cents that whole cents stand for the rounded amounts exactly.
  bool whole_cents_exact() const;
};

// The largest sum of the amounts for which a run counts in whole cents.
inline constexpr double kWholeCentsLimit = 1e9;

// Stakes by level, worked out on demand.
class StakeLadder {
 public:
  explicit StakeLadder(const RunLimits& limits);

  struct Step {
    double stake;            // find_bet_amount at this level
    double credit;           // (12 * stake) / 10, rounded: what a won spin adds back
    double threshold;        // (initial_balance - max_loss) + stake: the lowest
                             // balance that may play this level; +inf when
                             // the credit is infinite
    long long stake_cents;   // stake * 100 (meaningful below kWholeCentsLimit)
    long long credit_cents;  // credit * 100 (likewise)
  };

  const Step& at(std::size_t level) {
    if (level >= steps_.size()) [[unlikely]]
      extend(level);
    return steps_[level];
  }

 private:
  void extend(std::size_t level);

  RunLimits limits_;
  std::vector<Step> steps_;  // index 0 unused: levels start at 1
};

namespace simulated_run_internal {

// One run. kWholeCents: the debit is taken in whole cents (exact for amounts
// below kWholeCentsLimit); otherwise it is rounded as the rule states it.
template <bool kWholeCents, class Source>
bool play(Source& source, const RunLimits& limits, StakeLadder& ladder) {
  const double initial_balance = limits.initial_balance;
  const double target = initial_balance + limits.goal;
  long long cents = kWholeCents ? std::llround(initial_balance * 100) : 0;
  double balance = initial_balance;
  double initial_balance_1 = initial_balance;
  std::size_t level = 1;
  const StakeLadder::Step* step = &ladder.at(level);
  while (balance >= step->threshold && balance < target) {
    const auto result = source.spin_wheel();
    if constexpr (kWholeCents) {
      cents -= step->stake_cents;
      balance = static_cast<double>(cents) / 100.0;  // round2(balance - stake) lands here
    } else {
      balance = round2(balance - step->stake);
    }
    if (result >= 4 && result <= 33) {
      balance = balance + step->credit;
      if constexpr (kWholeCents) cents += step->credit_cents;
      if (balance > initial_balance_1) {
        initial_balance_1 = balance;
        level = 1;
        step = &ladder.at(level);
      }
    } else {
      step = &ladder.at(++level);
    }
  }
  return balance >= target;
}

}  // namespace simulated_run_internal

// Plays one run with the rounding of every debit, as the rule states it;
// true when it ended at or above its target.
template <class Source>
bool play_simulated_run_rounding(Source& source, const RunLimits& limits, StakeLadder& ladder) {
  return simulated_run_internal::play<false>(source, limits, ladder);
}

// Plays one run; true when it ended at or above its target. The same run as
// play_simulated_run_rounding, counted in whole cents where that is exact.
template <class Source>
bool play_simulated_run(Source& source, const RunLimits& limits, StakeLadder& ladder) {
  if (!limits.whole_cents_exact()) [[unlikely]] {
    return play_simulated_run_rounding(source, limits, ladder);
  }
  return simulated_run_internal::play<true>(source, limits, ladder);
}

// One simulated run: "yes" or "no". Errors of the spin source reach the
// caller unchanged.
template <class Source>
std::string_view Orvanta_Simulator(Source& spins, double base_unit, double initial_balance,
                                   double goal, double max_loss) {
  const RunLimits limits(base_unit, initial_balance, goal, max_loss);
  StakeLadder ladder(limits);
  return play_simulated_run(spins, limits, ladder) ? kYes : kNo;
}

}  // namespace orvanta

#endif  // ORVANTA_STRATEGY_ESTIMATION_SIMULATED_RUN_H_
