// The amounts of a simulated run and its stakes by level.
//
// In the "Agressive" mode the stake depends on the level alone, so a
// StakeLadder works each level's stake, credit and continuation threshold
// out once, with the very calls and arithmetic the rule prescribes, and the
// runs of one estimate share it; its rungs are the same levels in whole
// cents, for the loop that counts in them (whole_cents_run.h).

#ifndef ORVANTA_STRATEGY_ESTIMATION_STAKE_LADDER_H_
#define ORVANTA_STRATEGY_ESTIMATION_STAKE_LADDER_H_

#include <cstddef>
#include <vector>

namespace orvanta {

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

// The levels whose stakes find_bet_amount works out without overflow.
inline constexpr std::size_t kLevelsInRange = 1025;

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

  // One level in whole cents, for the fast loop.
  struct Rung {
    long long low;            // threshold cents + 1: the least balance that surely plays
    unsigned long long span;  // target cents - low (0 when none lies between): a
                              // balance b surely plays when b - low < span, unsigned
    long long loss;           // what a lost spin adds: -stake cents
    long long win;            // what a won spin adds: credit - stake cents
    long long threshold;      // threshold cents (capped far above every balance)
  };

  // Levels 1 to the first whose threshold lies above the target in whole
  // cents, which no run passes, or else to kLevelsInRange and one more
  // that no balance is sure to play. REQUIRES: whole_cents_exact(). Once
  // built, the whole-cents loop only reads the ladder (every level it looks
  // at is worked out), so many threads may share it.
  const std::vector<Rung>& rungs() {
    if (rungs_.empty()) [[unlikely]]
      build_rungs();
    return rungs_;
  }

  // Whether the last rung's threshold passes the target.
  bool rungs_end_runs() const { return rungs_end_runs_; }

  long long start_cents() const { return start_cents_; }
  long long target_cents() const { return target_cents_; }
  double target() const { return limits_.initial_balance + limits_.goal; }

 private:
  void extend(std::size_t level);
  void build_rungs();

  RunLimits limits_;
  std::vector<Step> steps_;  // index 0 unused: levels start at 1
  std::vector<Rung> rungs_;  // likewise
  long long start_cents_ = 0;
  long long target_cents_ = 0;
  bool rungs_end_runs_ = true;
};

}  // namespace orvanta

#endif  // ORVANTA_STRATEGY_ESTIMATION_STAKE_LADDER_H_
