// The embedded table's betting cycle: the wheel spins on the clock. Betting
// is open for `betting_open` seconds, then closed for `betting_closed`
// seconds, then the result comes and betting opens for the next spin. With
// random lengths each spin draws its two phases anew, each from its least
// to its most length, from its own seeded stream (not the wheel's).
//
// The cycle's state is a function of the clock's time: before it answers,
// the cycle settles each spin whose result time has passed (draws the
// result, has the layout pay it, keeps it among the latest results), so it
// stays right whoever moves the clock. Waiting for a phase is the host's own
// time (host_time.h).

#ifndef ORVANTA_SIMHOST_BETTING_CYCLE_H_
#define ORVANTA_SIMHOST_BETTING_CYCLE_H_

#include <cstddef>
#include <cstdint>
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
  // Random lengths: when above the lengths above, each spin's phases last
  // from those up to these, drawn from `lengths_seed`.
  double betting_open_most = 0;
  double betting_closed_most = 0;
  std::uint64_t lengths_seed = 0;
  // The table says it takes bets (can_I_bet) only while at least this much
  // of the betting phase is left: the time a round's observation and
  // placement take. Chips are laid until the phase closes.
  double time_to_bet = 0;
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
  // REQUIRES: both phases longer than nothing, their most lengths zero or
  // no shorter, and a time to bet shorter than the least betting phase,
  // else std::invalid_argument.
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

  // Whether betting is open at the clock's present time, and whether the
  // table takes bets for a round (open with the time to bet left).
  struct Phase {
    bool open;
    bool takes_bets;
  };
  Phase phase();  // settles first

  // With `wait`, lets the host's time pass until the table takes bets
  // (betting is closed); then whether it does (is).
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
  // The phases of the spin that opens at start_us_.
  void schedule_spin();
  long long elapsed_us() const;
  long long draw_length(long long least_us, long long most_us);

  SpinSource& wheel_;
  Clock& clock_;
  HostTime& host_time_;
  TableLayout& layout_;
  std::size_t kept_entries_;
  std::function<void(const SpinOutcome&)> on_spin_;
  double origin_ = 0;
  long long open_us_;
  long long closed_us_;
  long long open_most_us_;
  long long closed_most_us_;
  long long time_to_bet_us_;
  std::uint64_t lengths_state_;
  // The present spin, in microseconds since the origin: betting opened,
  // closes, and the result comes.
  long long start_us_ = 0;
  long long close_us_ = 0;
  long long result_us_ = 0;
  long long spins_settled_ = 0;
  std::deque<int> history_;
  std::deque<SpinOutcome> spins_;
};

}  // namespace orvanta::simhost

#endif  // ORVANTA_SIMHOST_BETTING_CYCLE_H_
