// The state of one live run, shared by the steps of a round (pause, street
// choice and placement, settlement) and the run's end. Internal to the live
// run: one RunState lives for one call of Orvanta_Strategy and nothing of it
// survives the call.
//
// The fields carry the names of the strategy's own values; the flag
// `double` is `double_` because the plain name is a keyword.

#ifndef ORVANTA_STRATEGY_LIVE_INTERNAL_RUN_STATE_H_
#define ORVANTA_STRATEGY_LIVE_INTERNAL_RUN_STATE_H_

#include <memory>
#include <string_view>
#include <vector>

#include "strategy/host/live_graph.h"
#include "strategy/host/pointer.h"
#include "strategy/live/live_run.h"
#include "strategy/rules/streets.h"
#include "strategy/settings/settings_file.h"

namespace orvanta::live_internal {

// Identifiers of outside parties' casinos and tables that change what a
// round does.
inline constexpr std::string_view kStakeUs = "Stake_us";
inline constexpr std::string_view kInstantRoulette = "Instant Roulette";
inline constexpr std::string_view kPragmaticRouletteClassic = "Pragmatic Roulette Classic";

// The label of the statistics window in play.
inline constexpr std::string_view kPlayLabel = "Orvanta";

// A table that answers at once is asked again after this wait, and at most
// this many times in a row before the run gives up on it (30 minutes).
inline constexpr double kAnswerWaitSeconds = 0.5;
inline constexpr long long kMostAnswerWaits = 3600;

// What the run waited for, in the message of a table that never came.
inline constexpr char kNoBetsTaken[] = "the table did not take bets for 30 minutes";
inline constexpr char kBettingNotClosed[] = "the table did not close betting for 30 minutes";
inline constexpr char kSpinNotEnded[] = "the table did not end the spin for 30 minutes";

struct RunState {
  RunState(LiveServices& services, std::string_view casino_in, std::string_view table_in,
           double base_unit_in, bool live_stats_in)
      : host(services),
        casino(casino_in),
        table(table_in),
        base_unit(base_unit_in),
        liveStats(live_stats_in) {}

  LiveServices& host;
  const std::string_view casino;
  const std::string_view table;
  const double base_unit;  // as the caller gave it, never rounded
  const bool liveStats;

  RunSettings number;
  HostSettings number_extra;  // what the caller's `number` held beyond it
  double start = 0;
  ScreenSize screen{0, 0};

  // Rounded to two decimals at start-up.
  double initial_balance = 0;
  double goal = 0;
  double max_loss = 0;

  double initial_balance_1 = 0;  // high-water mark
  double balance = 0;            // the run's own account
  double max_street = 0;
  double bet_amount = 0;  // total stake of the next round over ten streets

  bool first_round = true;
  bool repeat = false;
  bool double_ = false;
  long long Level = 1;
  long long Level_pause = 1;
  bool pause_possibility = false;
  long long spin = 1;
  std::vector<long long> spins;
  std::vector<double> balances;

  std::unique_ptr<LiveGraph> live_graph;  // only when liveStats
  bool paused = false;

  // What this round's placement laid on each street, as clicked: the
  // chips of the host's answers, the repeat button laying what the latest
  // round that laid anything laid (repeated_per_street), each doubling
  // doubling what lies. The round is debited and paid on it; a round that
  // laid nothing is neither.
  double laid_per_street = 0;
  double repeated_per_street = 0;

  struct Flags {
    bool repeat;
    bool double_;
  };

  // No street is chosen before the first placement; a settlement needs one.
  bool streets_chosen = false;
  std::vector<Street> streets;
  std::vector<Street> last_two_strts_hit;
  // The streets of the round before, which the repeat button lays again.
  std::vector<Street> previous_streets;
  int result = 0;

  TableServices& table_services() { return host.table; }
  // Tells the run's observer, if it has one, of `event` with `what`.
  template <class Event>
  void tell(void (LiveObserver::*event)(const Event&), const Event& what) {
    if (host.observer != nullptr) (host.observer->*event)(what);
  }
  Clock& clock() { return host.clock; }
  bool on_stake_us() const { return casino == kStakeUs; }
  bool on_instant_roulette() const { return table == kInstantRoulette; }
  // The progression factor as the stakes use it: the host's real prog
  // where it gave one, else number.prog.
  double prog_factor() const {
    return number_extra.real_prog ? *number_extra.real_prog : static_cast<double>(number.prog);
  }

  // The two clicks at the middle of the screen that bring the table page to
  // the front before the run acts on it.
  void centre_clicks();
  // update_graph with the run's series and then keep_alive, as every
  // refresh of the window is made. REQUIRES: live_graph.
  void refresh_graph(std::string_view label, double stake);
  // Asks `question` of the table until it answers true, waiting
  // kAnswerWaitSeconds on the run's clock after every false answer; after
  // kMostAnswerWaits waits a false answer throws std::runtime_error with
  // `waited_for` as its message. A host that waits answers true at once.
  void wait_until(bool (TableServices::*question)(), const char* waited_for);
};

}  // namespace orvanta::live_internal

#endif  // ORVANTA_STRATEGY_LIVE_INTERNAL_RUN_STATE_H_
