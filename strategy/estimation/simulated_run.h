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
// lie a hair above or below a whole cent. The fast loop nevertheless counts
// in whole cents and compares whole cents; why that gives the very answer
// of the double comparisons is argued at play_whole_cents. Larger amounts
// take the rounding path.

#ifndef ORVANTA_STRATEGY_ESTIMATION_SIMULATED_RUN_H_
#define ORVANTA_STRATEGY_ESTIMATION_SIMULATED_RUN_H_

#include <cmath>
#include <cstddef>
#include <optional>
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

namespace simulated_run_internal {

// The rest of a run from (balance, initial_balance_1, level) with the
// rounding of every debit, as the rule states it.
template <class Source>
bool play_rounding_from(Source& source, StakeLadder& ladder, double target, double balance,
                        double initial_balance_1, std::size_t level) {
  const StakeLadder::Step* step = &ladder.at(level);
  while (balance >= step->threshold && balance < target) {
    const auto result = source.spin_wheel();
    balance = round2(balance - step->stake);
    if (result >= 4 && result <= 33) {
      balance = balance + step->credit;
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

// One run with the rounding of every debit.
template <class Source>
bool play_rounding(Source& source, const RunLimits& limits, StakeLadder& ladder) {
  return play_rounding_from(source, ladder, limits.initial_balance + limits.goal,
                            limits.initial_balance, limits.initial_balance, 1);
}

// The double balance of the rule, from its whole cents and from how it was
// reached: won_at 0 after a debit (or at the start), else the level whose
// won spin credited it.
inline double balance_of(long long cents, std::size_t won_at, StakeLadder& ladder) {
  if (won_at == 0) return static_cast<double>(cents) / 100.0;
  const StakeLadder::Step& step = ladder.at(won_at);
  return static_cast<double>(cents - step.credit_cents) / 100.0 + step.credit;
}

// The rule's continuation test at `level`, decided in whole cents unless the
// balance lies on the threshold's or the target's cent.
inline bool plays_at(long long cents, std::size_t won_at, std::size_t level, StakeLadder& ladder) {
  const StakeLadder::Rung& rung = ladder.rungs()[level];
  const long long target = ladder.target_cents();
  if (cents < rung.threshold || cents > target) return false;
  if (cents > rung.threshold && cents < target) return true;
  const double balance = balance_of(cents, won_at, ladder);
  return balance >= ladder.at(level).threshold && balance < ladder.target();
}

// Where a run counted in whole cents stands.
struct CentsState {
  long long cents;
  long long mark;
  std::size_t level;
  std::size_t won_at;       // how the balance was reached (balance_of)
  std::size_t mark_won_at;  // how the mark was reached
};

// Whether a run that ended here reached its target.
inline bool ends_at_target(const CentsState& state, StakeLadder& ladder) {
  const long long target = ladder.target_cents();
  if (state.cents != target) return state.cents > target;
  return balance_of(state.cents, state.won_at, ladder) >= ladder.target();
}

// Why play_sure_spins returned.
enum class Unsure {
  kTest,       // the continuation test at state.level is not sure in cents
  kWonOnMark,  // the spin at state.level was won and landed on the mark's cent
  kLostOnMark  // the spin at state.level lost a stake of zero cents on the mark's cent
};

// Plays the spin at state.level, which the run plays, and then every spin
// whose comparisons are all sure in whole cents; stops at the first that
// is not: a continuation test with the balance on the threshold's or the
// target's cent or outside them, or a spin that lands on the mark's cent
// (then that spin's balance is counted, its level and mark are not yet).
// The state lives in locals (and `rungs` aliases nothing) so that the spin
// source's own state can stay in registers.
template <class Source>
Unsure play_sure_spins(Source& source, const StakeLadder::Rung* __restrict rungs,
                       CentsState& state) {
  long long cents = state.cents;
  long long mark = state.mark;
  const StakeLadder::Rung* const first = rungs + 1;
  const StakeLadder::Rung* rung = rungs + state.level;
  const StakeLadder::Rung* mark_won_at = rungs + state.mark_won_at;
  bool win = false;
  for (;;) {
    const auto result = source.spin_wheel();
    win = (result >= 4) & (result <= 33);
    cents += win ? rung->win : rung->loss;
    if (cents == mark) [[unlikely]] {
      const auto level = static_cast<std::size_t>(rung - rungs);
      state = {cents, mark, level, win ? level : 0, static_cast<std::size_t>(mark_won_at - rungs)};
      return win ? Unsure::kWonOnMark : Unsure::kLostOnMark;
    }
    // The pocket is a branch (its misses cost less than a chain of
    // selections through the level's additions); the raise, marked
    // unlikely so that it stays a branch, is well foreseen from the wins
    // and losses before it.
    if (!win) {
      ++rung;
    } else if (cents > mark) [[unlikely]] {
      mark = cents;
      mark_won_at = rung;
      rung = first;
    }
    if (static_cast<unsigned long long>(cents - rung->low) >= rung->span) [[unlikely]] {
      break;
    }
  }
  // The spin just played was won at the level kept, or at the one that
  // raised the mark (then on the mark's cent), or lost.
  const StakeLadder::Rung* const won_at = cents == mark ? mark_won_at : rung;
  state = {cents, mark, static_cast<std::size_t>(rung - rungs),
           win ? static_cast<std::size_t>(won_at - rungs) : 0,
           static_cast<std::size_t>(mark_won_at - rungs)};
  return Unsure::kTest;
}

// Settles a spin that landed on the mark's cent: a won spin raises the mark
// when its double lies above the mark's, a lost one raises the level.
inline void settle_on_mark(CentsState& state, bool win, StakeLadder& ladder) {
  if (win && balance_of(state.cents, state.level, ladder) >
                 balance_of(state.mark, state.mark_won_at, ladder)) {
    state.mark_won_at = state.level;
    state.won_at = state.level;
    state.level = 1;
  } else {
    state.won_at = win ? state.level : 0;
    state.level += win ? 0 : 1;
  }
}

// The continuation test before the next spin, from a state whose last spin
// is settled: empty when the run plays that spin, else the run's answer. A
// run of losses past every level counted in cents is played on to its end,
// drawing from `source`, as the rule plays it from the same doubles.
template <class Source>
std::optional<bool> answer_before_spin(Source& source, StakeLadder& ladder,
                                       const CentsState& state) {
  if (state.level == ladder.rungs().size() - 1 && !ladder.rungs_end_runs()) [[unlikely]] {
    return play_rounding_from(source, ladder, ladder.target(),
                              balance_of(state.cents, state.won_at, ladder),
                              balance_of(state.mark, state.mark_won_at, ladder), state.level);
  }
  if (!plays_at(state.cents, state.won_at, state.level, ladder)) {
    return ends_at_target(state, ladder);
  }
  return std::nullopt;
}

// The rest of a run counted in whole cents, from a state whose last spin is
// settled (reasons at play_whole_cents).
template <class Source>
bool play_whole_cents_from(Source& source, StakeLadder& ladder, CentsState state) {
  const StakeLadder::Rung* const rungs = ladder.rungs().data();
  for (;;) {
    if (const std::optional<bool> answer = answer_before_spin(source, ladder, state)) {
      return *answer;
    }
    const Unsure why = play_sure_spins(source, rungs, state);
    if (why != Unsure::kTest) settle_on_mark(state, why == Unsure::kWonOnMark, ladder);
  }
}

// One run counted and compared in whole cents. It gives the answer, and
// draws the spins, of play_rounding, for these reasons:
//
//  1. Every balance, stake, credit, threshold and target of a run whose
//     amounts sum to less than kWholeCentsLimit lies within a few units in
//     the last place (far below a thousandth of a cent) of a whole number
//     of cents, and the double after a debit is exactly that number of
//     cents over 100 (round2 gives the double nearest to the hundredth,
//     and so does the division), after a won spin that plus the credit.
//  2. So two such amounts whose whole cents differ compare as their cents
//     do; only amounts on the same cent may compare otherwise, a hair
//     apart. The loop compares cents and, on the same cent only (the
//     threshold's, the target's, or the high-water mark's after a spin),
//     rebuilds the two doubles (balance_of: the cents and how they were
//     reached are all it takes) and compares those.
//  3. A balance never lies above its high-water mark, so after a lost spin
//     (stake >= 0) it is at or below it, and a raise is a won spin's.
template <class Source>
bool play_whole_cents(Source& source, StakeLadder& ladder) {
  ladder.rungs();  // works the start and the target out in cents
  return play_whole_cents_from(source, ladder,
                               {ladder.start_cents(), ladder.start_cents(), 1, 0, 0});
}

}  // namespace simulated_run_internal

// Plays one run with the rounding of every debit, as the rule states it;
// true when it ended at or above its target.
template <class Source>
bool play_simulated_run_rounding(Source& source, const RunLimits& limits, StakeLadder& ladder) {
  return simulated_run_internal::play_rounding(source, limits, ladder);
}

// Plays one run; true when it ended at or above its target. The same run as
// play_simulated_run_rounding, counted in whole cents where that is exact.
// `ladder` must be made from `limits`.
template <class Source>
bool play_simulated_run(Source& source, const RunLimits& limits, StakeLadder& ladder) {
  if (!limits.whole_cents_exact()) [[unlikely]] {
    return play_simulated_run_rounding(source, limits, ladder);
  }
  return simulated_run_internal::play_whole_cents(source, ladder);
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
