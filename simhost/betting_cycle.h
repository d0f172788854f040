// The embedded table's betting cycle: the wheel spins on the clock in a
// fixed cycle. Betting is open for `betting_open` seconds, then closed for
// `betting_closed` seconds, then the result comes and betting opens for the
// next spin.
//
// The cycle's state is a function of the clock's time: before it answers,
// the cycle settles each spin whose result time has passed (draws the
// result, has the layout pay it, keeps it among the latest results), so it
// stays right whoever moves the clock. Waiting for a phase is the host's own
// time (host_time.h).

#ifndef ORVANTA_SIMHOST_BETTING_CYCLE_H_
#define ORVANTA_SIMHOST_BETTING_CYCLE_H_

#include <cstddef>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "simhost/host_time.h"
#include "simhost/table_layout.h"
#include "strategy/host/clock.h"
#include "strategy/host/spin_source.h"

namespace orvanta::simhost {

struct TableCycle {
  double betting_open = 25;    // seconds a spin takes bets
  double betting_closed = 10;  // seconds from the close of betting to the result
};

// Results on the table before its first spin, enough for an opening
// observation of thirteen.
inline constexpr int kOpeningHistory = 13;

// One spin of the wheel and what it did to the bets on the table.
struct SpinOutcome {
  long long number;  // 1 for the table's first spin
  double time;       // the clock time of the result
  int result;
  double staked;    // what lay on the table
  double returned;  // what the table paid back, stakes of hit bets included
  double balance;   // the table's balance afterwards
};

class BettingCycle {
 public:
  // REQUIRES: both phases longer than nothing, else std::invalid_argument.
  // `wheel`, `clock`, `host_time` and `layout` must outlive the cycle; it
  // keeps the latest `kept_entries` spins and kOpeningHistory more results,
  // and tells `on_spin` (when set) of every spin as it settles it.
  BettingCycle(SpinSource& wheel, Clock& clock, HostTime& host_time, TableLayout& layout,
               TableCycle cycle, std::size_t kept_entries,
               std::function<void(const SpinOutcome&)> on_spin);

  // Puts the results before the first spin on the table, oldest first
  // (each 0 to 36, else std::out_of_range), or without them draws
  // kOpeningHistory from the wheel; the first betting phase opens at the
  // clock's present time. REQUIRES: called once, before anything else.
  void open(const std::optional<std::vector<int>>& history);

  // Whether betting is open at the clock's present time, and since when.
  struct Phase {
    long long in_cycle_us;  // microseconds since betting last opened
    bool open;
  };
  Phase phase();  // settles first

  // With `wait`, lets the host's time pass until betting is open (closed);
  // then whether it is open.
  bool open_after_waiting(bool wait);
  bool closed_after_waiting(bool wait);

  void settle_passed_spins();

  // The latest results on the table, oldest first, the pre-filled ones
  // included while kept; the latest spins, and how many were settled.
  const std::deque<int>& history();
  const std::deque<SpinOutcome>& spins();
  long long spins_settled();

 private:
  int draw_result();

  SpinSource& wheel_;
  Clock& clock_;
  HostTime& host_time_;
  TableLayout& layout_;
  std::size_t kept_entries_;
  std::function<void(const SpinOutcome&)> on_spin_;
  double origin_ = 0;
  long long open_us_;
  long long period_us_;
  long long spins_settled_ = 0;
  std::deque<int> history_;
  std::deque<SpinOutcome> spins_;
};

}  // namespace orvanta::simhost

#endif  // ORVANTA_SIMHOST_BETTING_CYCLE_H_
