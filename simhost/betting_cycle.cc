/*
 * Runs a roulette table's timetable and settles its spins lazily: the timetable moves on only when
 * a caller asks something, not by a timer. The queries first go through settle_passed_spins, which
 * compares the elapsed time with the present spin's result time, schedules the following spin,
 * draws the result, has the layout pay it and records the outcome. Times are whole microseconds
 * counted from the origin that open() sets, so open() must come before any query.
 */
#include "simhost/betting_cycle.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <utility>

#include "base/number_text.h"
#include "simhost/call_log.h"
#include "strategy/rules/splitmix64.h"

namespace orvanta::simhost {

namespace {

// Whole microseconds keep sums of phases exact, however many spins are added up.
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
      on_spin_(std::move(on_spin)),
      lengths_state_(cycle.lengths_seed) {
  // The negated comparisons also turn away NaN, which a plain `<= 0` would let through.
  if (!(cycle.betting_open > 0) || !(cycle.betting_closed > 0)) {
    throw std::invalid_argument("the betting phases must last longer than nothing");
  }
  if (cycle.betting_open_most != 0 && !(cycle.betting_open_most >= cycle.betting_open)) {
    throw std::invalid_argument("the longest betting phase must be no shorter than the shortest");
  }
  if (cycle.betting_closed_most != 0 && !(cycle.betting_closed_most >= cycle.betting_closed)) {
    throw std::invalid_argument("the longest closed phase must be no shorter than the shortest");
  }
  if (!(cycle.time_to_bet >= 0 && cycle.time_to_bet < cycle.betting_open)) {
    throw std::invalid_argument("the time to bet must be shorter than the betting phase");
  }
  open_us_ = to_microseconds(cycle.betting_open);
  closed_us_ = to_microseconds(cycle.betting_closed);
  // A most length of 0 becomes the least length here, which draw_length then takes as a fixed
  // phase.
  open_most_us_ = std::max(open_us_, to_microseconds(cycle.betting_open_most));
  closed_most_us_ = std::max(closed_us_, to_microseconds(cycle.betting_closed_most));
  time_to_bet_us_ = to_microseconds(cycle.time_to_bet);
}

// Both ends can be drawn: from 25000000 to 30000000 the span is 5000001, giving offsets 0 to
// 5000000. A fixed length leaves the stream where it is.
long long BettingCycle::draw_length(long long least_us, long long most_us) {
  if (most_us == least_us) return least_us;
  lengths_state_ += kSplitmix64Gamma;
  const std::uint64_t span = static_cast<std::uint64_t>(most_us - least_us) + 1;
  // The span is below 2^40 microseconds: the modulo's bias is below 2^-24.
  return least_us + static_cast<long long>(splitmix64_mix(lengths_state_) % span);
}

void BettingCycle::schedule_spin() {
  close_us_ = start_us_ + draw_length(open_us_, open_most_us_);
  result_us_ = close_us_ + draw_length(closed_us_, closed_most_us_);
}

long long BettingCycle::elapsed_us() const {
  return std::max(0LL, to_microseconds(clock_.now() - origin_));
}

void BettingCycle::open(const std::optional<std::vector<int>>& history) {
  if (history) {
    // All results are checked before the first is stored, so a bad one leaves the history
    // untouched.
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
  schedule_spin();
}

int BettingCycle::draw_result() {
  const double pocket = wheel_.spin_wheel();
  // NaN fails the range test, and a fraction such as 3.5 fails the floor test.
  if (!(pocket >= 0 && pocket <= 36) || pocket != std::floor(pocket)) {
    throw std::out_of_range("the wheel gave " + base::amount_text(pocket) +
                            ", not a pocket from 0 to 36");
  }
  return static_cast<int>(pocket);
}

void BettingCycle::settle_passed_spins() {
  const long long elapsed = elapsed_us();
  // With phases of 25 and 10 seconds and 80 elapsed, the spins due at 35 and 70 are settled and
  // the next is due at 105.
  while (result_us_ <= elapsed) {
    // A spin whose draw fails has passed all the same: it is not drawn again.
    ++spins_settled_;
    // Kept for the outcome's time, since schedule_spin overwrites result_us_.
    const long long result_us = result_us_;
    start_us_ = result_us_;
    schedule_spin();
    const int result = draw_result();
    const Payout payout = layout_.settle(result);
    keep_latest(history_, result, kept_entries_ + kOpeningHistory);
    const SpinOutcome outcome{spins_settled_,
                              origin_ + static_cast<double>(result_us) / 1e6,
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
  const long long elapsed = elapsed_us();
  const bool open = elapsed < close_us_;
  // With the close at 25 s and 5 s to bet, bets are taken up to and including 20 s; at 22 s
  // betting is open but takes_bets is false.
  return {open, open && elapsed + time_to_bet_us_ <= close_us_};
}

bool BettingCycle::open_after_waiting(bool wait) {
  Phase now = phase();
  // This also waits when betting is open with too little time left: at 22 s, with the result due
  // at 35 s, 13 s pass.
  while (wait && !now.takes_bets) {
    // The next spin's betting phase, at least the time to bet long.
    host_time_.pass(static_cast<double>(result_us_ - elapsed_us()) / 1e6);
    now = phase();
  }
  return now.takes_bets;
}

bool BettingCycle::closed_after_waiting(bool wait) {
  Phase now = phase();
  while (wait && now.open) {
    host_time_.pass(static_cast<double>(close_us_ - elapsed_us()) / 1e6);
    now = phase();
  }
  return !now.open;
}

// The reference is to the live deque, which later settling changes.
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
