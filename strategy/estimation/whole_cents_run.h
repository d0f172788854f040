// The simulated run counted and compared in whole cents: the engine of
// play_simulated_run for runs whose amounts whole cents stand for exactly
// (RunLimits::whole_cents_exact), and of the command's lanes, which step
// several runs at once and hand each spin that is not sure in cents to the
// settling here.
//
// The balance of the rule is a double and every comparison is made on it:
// a won spin's credit is added without rounding, so the balance may lie a
// hair above or below a whole cent. This loop nevertheless counts in whole
// cents and compares whole cents; why that gives the very answer, and
// draws the very spins, of the rule's own loop (rounding_run.h) is argued
// at play_whole_cents.

#ifndef ORVANTA_STRATEGY_ESTIMATION_WHOLE_CENTS_RUN_H_
#define ORVANTA_STRATEGY_ESTIMATION_WHOLE_CENTS_RUN_H_

#include <cstddef>
#include <optional>

#include "strategy/estimation/rounding_run.h"
#include "strategy/estimation/stake_ladder.h"
#include "strategy/rules/ten_street_bet.h"

namespace orvanta::whole_cents {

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
    win = is_winning_pocket(result);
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
// draws the spins, of play_simulated_run_rounding, for these reasons:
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

}  // namespace orvanta::whole_cents

#endif  // ORVANTA_STRATEGY_ESTIMATION_WHOLE_CENTS_RUN_H_
