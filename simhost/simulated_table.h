// The embedded host's roulette table: one casino table in one currency of the
// catalogue, with a wheel, its own balance and the user's records, so that a
// live run can really play here. It puts together the betting cycle on the
// clock (betting_cycle.h), the layout and its money (table_layout.h), the
// record of calls (call_log.h) and the run records (run_records.h).
//
// By default can_I_bet and bet_time_closed wait (as the host's own time, see
// host_time.h) until their condition holds and then answer true; told not
// to wait, they answer at once, as some hosts do. can_I_bet is true only
// while the table takes bets for a round: betting is open with the cycle's
// time to bet left (betting_cycle.h). The table
// refuses a chip, a repeat or a double that would not fit: betting closed,
// a balance that does not cover it, or a street above the table's limit
// (element 2 of max_bets). A refused click changes nothing; it is recorded
// in refusals(), as a real table shows a message and takes no chip, and
// then (unless refusals_raise is off) it raises std::runtime_error naming
// the click, the table's round and the reason: a run whose click was
// refused must not go on as if it had been taken. The other elements of
// max_bets are only reported.
//
// The latest calls, refusals, spins and results are kept (calls(), ...), up
// to kept_entries of each, so that a run of any length is watched in
// constant memory; counters tell how many there were. A settled spin with
// a stake on it becomes a round of the records (rounds.csv) once the run
// has settled it too (record_round), so that the row has the run's chance
// of the goal now.

#ifndef ORVANTA_SIMHOST_SIMULATED_TABLE_H_
#define ORVANTA_SIMHOST_SIMULATED_TABLE_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "simhost/betting_cycle.h"
#include "simhost/call_log.h"
#include "simhost/catalogue.h"
#include "simhost/host_time.h"
#include "simhost/run_records.h"
#include "simhost/table_layout.h"
#include "simhost/virtual_clock.h"
#include "strategy/host/clock.h"
#include "strategy/host/host_value.h"
#include "strategy/host/spin_source.h"
#include "strategy/host/table_services.h"

namespace orvanta::simhost {

struct SimulatedTableOptions {
  std::string casino = kDefaultCasino;
  std::string table = kDefaultTable;
  std::string currency = kDefaultCurrency;
  std::string to_addr = "player@example.com";  // the user's address, for send_email
  double balance = 0;                          // the table's account at the start
  TableCycle cycle;
  // False: can_I_bet and bet_time_closed answer the phase at once.
  bool wait_for_phase = true;
  // Answering at once, one answer of can_I_bet or bet_time_closed in
  // `misses_one_in` (drawn from `misses_seed`) is false whatever the phase,
  // as a host that misses the table's state now and then; 0: never.
  long long misses_one_in = 0;
  std::uint64_t misses_seed = 0;
  // False: a refused click is only recorded, as a real table shows its
  // message, and the caller carries on.
  bool refusals_raise = true;
  // The results on the table before its first spin, oldest first; without
  // them kOpeningHistory spins of the wheel are drawn at construction.
  std::optional<std::vector<int>> history;
  // Where runs.csv, balances.csv and the e-mails go; empty: nowhere.
  std::filesystem::path out_dir;
  // is_light's answer to its n-th question (n from 1); without it, false.
  std::function<bool(long long n)> light;
  // Told of every spin as the table settles it.
  std::function<void(const SpinOutcome&)> on_spin;
  // How many of the latest calls, refusals and spins are kept; the results
  // on the table kept are at least kOpeningHistory more.
  std::size_t kept_entries = 1000;
  // False: save_balance's series go to the output folder only (a long run
  // would keep every round twice over).
  bool keep_saved_series = true;
  // What the records name besides the run's own values (run_records.h):
  // the run's id (empty: the next in the folder), its seed and settings as
  // texts, and the Date of its e-mails (empty: the clock's today at
  // midnight).
  std::string run_id;
  RecordedSettings settings;
  std::function<std::string()> mail_date;
  // The time now in seconds since 1970-01-01 UTC, for the run's start in
  // the records; empty: the clock's, as a virtual clock counts it, now()
  // seconds after the local midnight that starts its today().
  std::function<double()> wall_time;
  // The chance of the goal now of each round, for the records; empty: none.
  RoundChance chance_now;
  // How the records wait for their folder's lock (run_records.h).
  FolderLockWait records_lock_wait;
};

// A table that answers can_I_bet and bet_time_closed at once, as a host
// that does not wait: betting phases of 32 to 60 seconds and closed phases
// of 3 to 15, each spin's drawn from `seed`, bets taken for a round only
// while 30 seconds of the phase are left (more than a round's opening
// observation, 6.5 s, and its placement take), and one answer in twenty
// false whatever the phase.
SimulatedTableOptions answering_at_once(SimulatedTableOptions options, std::uint64_t seed);

// `light` answering true to the first `asks` questions, then false.
std::function<bool(long long)> light_for_first(long long asks);

class SimulatedTable final : public TableServices {
 public:
  // The casino, table and currency must be in `catalogue` (else
  // std::invalid_argument); `wheel`, `clock` and `host_time` must outlive
  // the table. The first betting phase opens at the clock's present time.
  SimulatedTable(const Catalogue& catalogue, SpinSource& wheel, Clock& clock, HostTime& host_time,
                 SimulatedTableOptions options);
  // On a virtual clock, whose time is also the host's.
  SimulatedTable(const Catalogue& catalogue, SpinSource& wheel, VirtualClock& clock,
                 SimulatedTableOptions options)
      : SimulatedTable(catalogue, wheel, clock, clock, std::move(options)) {}
  // The cycle and the layout refer to each other's place.
  SimulatedTable(const SimulatedTable&) = delete;
  SimulatedTable& operator=(const SimulatedTable&) = delete;

  std::vector<double> get_base_units() override;
  double max_street() override;
  bool is_light() override;
  void mute() override;
  void speak_message() override;
  bool can_I_bet() override;
  bool bet_time_closed() override;
  void click_at(double x, double y) override;
  // This table's Chip at `position` of its chip values (std::out_of_range
  // beyond them); not recorded among the calls, since the table sees nothing.
  HostValuePtr base_unit_chip(std::size_t position) override;
  // Takes a Chip of this table; any other value is std::invalid_argument.
  void click_at_base_unit(const HostValuePtr& chip, double balance,
                          double initial_balance) override;
  std::vector<ChipCount> find_best_combination(double amount) override;
  // REQUIRES: 1 <= street_number <= 12, else std::out_of_range.
  void click_on_triple(int street_number) override;
  void click_at_repeat(double initial_balance) override;
  void click_at_double(double initial_balance) override;
  void click_on_black() override;
  void click_at_undo(double balance, double initial_balance) override;
  // REQUIRES: 1 <= position <= the results on the table, else
  // std::out_of_range.
  int result_check(int position) override;
  // What lies on the streets now, which this table can tell; not recorded
  // among the calls, since the table sees nothing.
  std::optional<StreetStakes> stakes_on_streets() override;
  // REQUIRES: seconds >= 0, else std::invalid_argument.
  HostValuePtr format_time(long long seconds) override;
  void save_balance(const std::vector<long long>& values) override;
  void save_balance(const std::vector<double>& values) override;
  // The duration must be this host's DurationText, else
  // std::invalid_argument; so for send_email.
  void save_data(const RunRecord& record) override;
  void send_email(const RunReport& report, std::string_view from_addr) override;

  // Adds the latest settled spin with a stake on it to the records as a
  // round, once; nothing when there is none since the last. The run's
  // observer calls it as the run tells the round settled (embedded_host.h).
  void record_round();

  // The table as it stands at the clock's present time.
  double balance();
  bool betting_open();
  // What lies on street 1 to 12 (std::out_of_range otherwise), and on black.
  double on_street(int street_number);
  double on_black();
  // The latest results on the table, oldest first, the pre-filled ones
  // included while kept (see kept_entries).
  const std::deque<int>& history() { return cycle_.history(); }
  // The latest spins, and how many the table has settled in all.
  const std::deque<SpinOutcome>& spins() { return cycle_.spins(); }
  long long spins_settled() { return cycle_.spins_settled(); }

  // The chip of this table worth `value` (std::invalid_argument if none).
  HostValuePtr chip(double value) const;
  const SimulatedTableOptions& options() const { return options_; }

  // The latest calls and refusals, and how many there were in all.
  const CallLog& log() const { return log_; }
  const std::deque<TableCall>& calls() const { return log_.calls(); }
  const std::deque<Refusal>& refusals() const { return log_.refusals(); }
  long long call_count() const { return log_.call_count(); }
  long long refusal_count() const { return log_.refusal_count(); }

  // What the table's services saved and sent, and the files they went to.
  const RunRecords& run_records() const { return records_; }
  std::optional<long long> last_saved_spin() const { return records_.last_saved_spin(); }
  const std::vector<std::vector<long long>>& saved_spins() const { return records_.saved_spins(); }
  const std::vector<std::vector<double>>& saved_balances() const {
    return records_.saved_balances();
  }
  const std::vector<RunRecord>& records() const { return records_.records(); }
  const std::vector<std::string>& record_rows() const { return records_.record_rows(); }
  const std::vector<std::string>& emails() const { return records_.emails(); }
  const std::vector<std::filesystem::path>& files() const { return records_.files(); }

 private:
  // Lays `bets` on the table if betting is open and they fit, else records
  // why not.
  bool lay(std::string_view operation, const Stakes& bets);
  void refuse(std::string_view operation, std::string reason);
  void record(std::string operation, std::string arguments, std::string answer = {},
              double waited = 0);

  // Whether this answer of can_I_bet or bet_time_closed is a miss.
  bool misses();
  // Sets the balance and opens the first betting phase; returns the
  // records' options.
  RecordsOptions open_for_records(Clock& clock);

  Clock& clock_;
  SimulatedTableOptions options_;
  std::uint64_t misses_state_;
  TableLayout layout_;
  BettingCycle cycle_;  // after layout_, which it pays through
  CallLog log_;
  RunRecords records_;
  long long light_asks_ = 0;
  long long rounds_settled_ = 0;  // settled spins with a stake on them
  std::optional<SpinOutcome> unrecorded_round_;
};

}  // namespace orvanta::simhost

#endif  // ORVANTA_SIMHOST_SIMULATED_TABLE_H_
