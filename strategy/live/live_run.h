// The live run: the strategy played on a real table through the host's
// services, from start-up to its records, one round after another.

#ifndef ORVANTA_STRATEGY_LIVE_LIVE_RUN_H_
#define ORVANTA_STRATEGY_LIVE_LIVE_RUN_H_

#include <optional>
#include <string>
#include <string_view>

#include "strategy/host/clock.h"
#include "strategy/host/env.h"
#include "strategy/host/live_graph.h"
#include "strategy/host/pointer.h"
#include "strategy/host/table_services.h"
#include "strategy/live/live_events.h"
#include "strategy/settings/settings_file.h"

namespace orvanta {

// What a live run reaches of the host and the platform.
struct LiveServices {
  TableServices& table;      // bound to the run's casino, table, currency, version, address
  LiveGraphFactory& graphs;  // the host's statistics window class
  Pointer& pointer;
  Clock& clock;
  Env& env;  // the settings file and the sender address setting
  // Told of the run's events (live_events.h) as they happen; null: no one.
  LiveObserver* observer = nullptr;
};

// The sender address of the report e-mail, the support mailbox, is a
// setting: the environment variable kSupportAddressVariable, read through
// Env once the settings are known, before the table is asked anything;
// unset or empty, kDefaultSupportAddress. A value that is not one address
// (strategy/rules/mail_address.h) is refused then, with
// std::invalid_argument naming the variable.
inline constexpr char kSupportAddressVariable[] = "ORVANTA_SUPPORT_ADDRESS";
inline constexpr char kDefaultSupportAddress[] = "support@orvanta.example";

// The sender address of the report e-mail, as above; std::invalid_argument
// when the variable holds anything but one address.
std::string support_address(Env& env);

// The live statistics window as the run creates it.
inline constexpr char kLiveStatsTitle[] = "Live Stats";
inline constexpr char kLiveStatsIcon[] = "assets/Tavrin_logo.ico";

// The pre-play hold speaks its message twice, this far apart.
inline constexpr double kMessageRepeatSeconds = 7;
// Between the two clicks at the middle of the screen.
inline constexpr double kCentreClickSeconds = 0.01;

// What a scripting host's `number` may hold beyond RunSettings, used as the
// host's own arithmetic uses it.
struct HostSettings {
  // A progression factor that is not a whole number (3.5), used as it is:
  // the stake of level 2 is (10 * prog) * base_unit and the placement of
  // level 2 doubles and tops up as power_and_remainder(prog) says. When set,
  // RunSettings::prog is not used. Refused below 1, as a whole prog is.
  std::optional<double> real_prog;
  // Set when the host's pause_time is not a whole number: a pause that
  // counts down (liveStats) fails with TypeMismatch and this message where
  // its countdown would start, after the smallest chip is selected. A run
  // without a countdown never looks at it.
  std::optional<std::string> pause_time_refusal;
};

// Plays one run. `number` empty means the caller passed 0: the settings are
// read from the settings file first. `casino` and `table` are the host's
// identifiers as text, compared with the outside parties' names only.
// Returns after the window's run() when `liveStats` is true. Amounts and
// settings with which the run might never end (a NaN amount, a base unit
// that rounds to 0.00, an infinite balance, a goal and a loss limit both
// infinite, a prog below 1; see internal/run_checks.h), and a base unit
// that is not a whole number of cents, are refused with
// std::invalid_argument before anything is asked of the table, the
// settings after they were read. A loss limit above the initial balance
// (an infinite one included) is taken as the balance: the run loses at
// most what it has. Chips that the table answers for the first stake and
// that make another amount are refused with std::invalid_argument before
// the first click; nothing is refused once a chip lies on the table.
//
// A round is one placement and one settlement on every host: where the
// host answers can_I_bet or bet_time_closed false at once, the run waits
// 0.5 s and asks again (for betting to open before a round and at the end
// of a pause, to close, and for the spin to end), and gives up with
// std::runtime_error after 30 minutes of waits in one place. The run
// debits and pays what its placement laid, as clicked. Every failure, the
// host's included, ends the run at once and reaches the caller. `extra`
// goes with a `number` the caller passed (it is not looked at otherwise).
void Orvanta_Strategy(LiveServices& host, std::string_view casino, std::string_view table,
                      double base_unit, double initial_balance, double goal, double max_loss,
                      const std::optional<RunSettings>& number, bool liveStats,
                      const HostSettings& extra = {});

}  // namespace orvanta

#endif  // ORVANTA_STRATEGY_LIVE_LIVE_RUN_H_
