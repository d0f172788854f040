/*
 * Runs the table's rounds lazily from the clock: the queries and the two waiting methods first
 * settle the spins whose result time has passed. settle_passed_spins() draws, has the layout pay
 * and records each of them, and the waiting methods loop over phase() until it gives the wanted
 * answer. Times are whole microseconds from origin_, which open() sets, so open() has to come
 * first.
 */
#include "simhost/betting_cycle.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <utility>

#include "base/number_text.h"
#include "simhost/call_log.h"

namespace orvanta::simhost {

namespace {

long long to_microseconds(double seconds) { return std::llround(seconds * 1e6); }

}  // namespace

BettingCycle::BettingCycle(SpinSource& wheel, Clock& clock, HostTime& host_time,
                           TableLayout& layout, TableCycle cycle, std::size_t kept_entries,
                           std::function<void(const SpinOutcome&)> on_spin)
    : wheel_(wheel),
      clock_(clock),
      host_time_(host_time),
      layout_(layout),
      kept_entries_(kept_entries),
      on_spin_(std::move(on_spin)) {
  // Negated comparisons, so that NaN, which compares false with everything, is refused too.
  if (!(cycle.betting_open > 0) || !(cycle.betting_closed > 0)) {
    throw std::invalid_argument("the betting phases must last longer than nothing");
  }
  open_us_ = to_microseconds(cycle.betting_open);
  period_us_ = open_us_ + to_microseconds(cycle.betting_closed);
}

void BettingCycle::open(const std::optional<std::vector<int>>& history) {
  if (history) {
    // The whole history is checked before it is stored, so a refused one leaves history_ as it
    // was.
    for (const int result : *history) {
      if (result < 0 || result > 36) {
        throw std::out_of_range("a result on the table must be 0 to 36, not " +
                                std::to_string(result));
      }
    }
    history_.assign(history->begin(), history->end());
  } else {
    for (int i = 0; i < kOpeningHistory; ++i) history_.push_back(draw_result());
  }
  origin_ = clock_.now();
}

int BettingCycle::draw_result() {
  const double pocket = wheel_.spin_wheel();
  // The negated range test also catches NaN; the floor test refuses fractions such as 17.5, so the
  // cast below loses nothing.
  if (!(pocket >= 0 && pocket <= 36) || pocket != std::floor(pocket)) {
    throw std::out_of_range("the wheel gave " + base::amount_text(pocket) +
                            ", not a pocket from 0 to 36");
  }
  return static_cast<int>(pocket);
}

void BettingCycle::settle_passed_spins() {
  // A clock behind origin_ counts as no time passed. With phases of 25 and 10 seconds the period
  // is 35, so 80 seconds make two spins due.
  const long long elapsed = std::max(0LL, to_microseconds(clock_.now() - origin_));
  const long long due = elapsed / period_us_;
  while (spins_settled_ < due) {
    // Counted before the draw and the callback: if on_spin_ asks the cycle something, this spin is
    // not settled a second time.
    ++spins_settled_;
    const int result = draw_result();
    const Payout payout = layout_.settle(result);
    keep_latest(history_, result, kept_entries_ + kOpeningHistory);
    // The time is when the result fell due, not when it was settled: spin 2 of a 35-second cycle
    // is stamped origin_ + 70 even if settled at 80.
    const SpinOutcome outcome{spins_settled_,
                              origin_ + static_cast<double>(spins_settled_ * period_us_) / 1e6,
                              result,
                              from_cents(payout.staked),
                              from_cents(payout.returned),
                              from_cents(payout.balance)};
    keep_latest(spins_, outcome, kept_entries_);
    if (on_spin_) on_spin_(outcome);
  }
}

BettingCycle::Phase BettingCycle::phase() {
  settle_passed_spins();
  const long long elapsed = std::max(0LL, to_microseconds(clock_.now() - origin_));
  // The open phase excludes its end: 95 seconds into a 25 + 10 cycle leave 25, which is already
  // closed.
  const long long in_cycle = elapsed % period_us_;
  return {in_cycle, in_cycle < open_us_};
}

bool BettingCycle::open_after_waiting(bool wait) {
  Phase now = phase();
  while (wait && !now.open) {
    // Waits for the rest of the cycle, then reads the phase anew, so a wait that falls short is
    // followed by another.
    host_time_.pass(static_cast<double>(period_us_ - now.in_cycle_us) / 1e6);
    now = phase();
  }
  return now.open;
}

bool BettingCycle::closed_after_waiting(bool wait) {
  Phase now = phase();
  while (wait && now.open) {
    host_time_.pass(static_cast<double>(open_us_ - now.in_cycle_us) / 1e6);
    now = phase();
  }
  return !now.open;
}

const std::deque<int>& BettingCycle::history() {
  settle_passed_spins();
  return history_;
}

const std::deque<SpinOutcome>& BettingCycle::spins() {
  settle_passed_spins();
  return spins_;
}

long long BettingCycle::spins_settled() {
  settle_passed_spins();
  return spins_settled_;
}

}  // namespace orvanta::simhost
