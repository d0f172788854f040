// The embedded host's roulette table: one casino table in one currency of the
// catalogue, with a wheel, its own balance and the user's records, so that a
// live run can really play here.
//
// The wheel spins on the clock in a fixed cycle: betting is open for
// `betting_open` seconds, then closed for `betting_closed` seconds, then the
// result comes and betting opens for the next spin. The table's state is a
// function of the clock's time: before every operation the table settles each
// spin whose result time has passed, so it stays right whoever moves the
// clock. By default can_I_bet and bet_time_closed wait (as the host's own
// time, see host_time.h) until their condition holds and then answer true.
//
// Money is kept in whole cents. A chip laid is taken from the balance; at
// the result a street hit pays 11 to 1 (the stake back and eleven times it),
// black pays 1 to 1, and whatever lay on the table is cleared. The table
// refuses a chip, a repeat or a double that would not fit: betting closed,
// a balance that does not cover it, or a street above the table's limit
// (element 2 of max_bets). A refused click changes nothing; it is recorded in
// refusals(), as a real table shows a message and takes no chip. The other
// elements of max_bets are only reported.
//
// The latest calls, refusals, spins and results are kept (calls(), ...), up
// to kept_entries of each, so that a run of any length is watched in
// constant memory; counters tell how many there were. The run record goes
// to runs.csv, the saved balances to balances.csv and each e-mail to
// email-N.txt in the output folder, when one is given, and are kept in
// memory either way (the saved series only while keep_saved_series).

#ifndef ORVANTA_SIMHOST_SIMULATED_TABLE_H_
#define ORVANTA_SIMHOST_SIMULATED_TABLE_H_

#include <array>
#include <cstddef>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "simhost/catalogue.h"
#include "strategy/host/clock.h"
#include "strategy/host/host_value.h"
#include "strategy/host/spin_source.h"
#include "strategy/host/table_services.h"

namespace orvanta::simhost {

// A chip of the embedded table, as find_best_combination hands it out and
// click_at_base_unit takes it back.
class Chip final : public HostValue {
 public:
  explicit Chip(double value);
  double value() const { return value_; }
  long long cents() const { return cents_; }

 private:
  double value_;
  long long cents_;
};

// format_time's answer: hours, minutes and seconds, "00:02:05".
class DurationText final : public HostValue {
 public:
  explicit DurationText(std::string text) : text_(std::move(text)) {}
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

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

// One operation of the table services as the library called it.
struct TableCall {
  double time;            // clock time of the call
  std::string operation;  // the host's name, "click_on_triple"
  std::string arguments;  // what the library passed, ", " between values
  std::string answer;     // what the table answered, "" for nothing
  double waited;          // the table's own time inside the call
};

// A click the table did not take.
struct Refusal {
  double time;
  std::string operation;
  std::string reason;
};

struct SimulatedTableOptions {
  std::string casino = kDefaultCasino;
  std::string table = kDefaultTable;
  std::string currency = kDefaultCurrency;
  std::string to_addr = "player@example.com";  // the user's address, for send_email
  double balance = 0;                          // the table's account at the start
  TableCycle cycle;
  // False: can_I_bet and bet_time_closed answer the phase at once.
  bool wait_for_phase = true;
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
};

// `light` answering true to the first `asks` questions, then false.
std::function<bool(long long)> light_for_first(long long asks);

class SimulatedTable final : public TableServices {
 public:
  // The casino, table and currency must be in `catalogue` (else
  // std::invalid_argument); `wheel` and `clock` must outlive the table. The
  // first betting phase opens at the clock's present time.
  SimulatedTable(const Catalogue& catalogue, SpinSource& wheel, Clock& clock,
                 SimulatedTableOptions options);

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
  // REQUIRES: seconds >= 0, else std::invalid_argument.
  HostValuePtr format_time(long long seconds) override;
  void save_balance(const std::vector<long long>& values) override;
  void save_balance(const std::vector<double>& values) override;
  // The duration must be this host's DurationText, else
  // std::invalid_argument; so for send_email.
  void save_data(const RunRecord& record) override;
  void send_email(const RunReport& report, std::string_view from_addr) override;

  // The table as it stands at the clock's present time.
  double balance();
  bool betting_open();
  // What lies on street 1 to 12 (std::out_of_range otherwise), and on black.
  double on_street(int street_number);
  double on_black();
  // The latest results on the table, oldest first, the pre-filled ones
  // included while kept (see kept_entries).
  const std::deque<int>& history();
  // The latest spins, and how many the table has settled in all.
  const std::deque<SpinOutcome>& spins();
  long long spins_settled();

  // The chip of this table worth `value` (std::invalid_argument if none).
  HostValuePtr chip(double value) const;
  const SimulatedTableOptions& options() const { return options_; }

  // The latest calls and refusals, and how many there were in all.
  const std::deque<TableCall>& calls() const { return calls_; }
  const std::deque<Refusal>& refusals() const { return refusals_; }
  long long call_count() const { return call_count_; }
  long long refusal_count() const { return refusal_count_; }
  // The last value of the latest spins series saved, whether kept or not.
  std::optional<long long> last_saved_spin() const { return last_saved_spin_; }
  const std::vector<std::vector<long long>>& saved_spins() const { return saved_spins_; }
  const std::vector<std::vector<double>>& saved_balances() const { return saved_balances_; }
  // The run records as save_data got them, and as the CSV rows written.
  const std::vector<RunRecord>& records() const { return records_; }
  const std::vector<std::string>& record_rows() const { return record_rows_; }
  const std::vector<std::string>& emails() const { return emails_; }
  // Every file written or appended to, in order, each once.
  const std::vector<std::filesystem::path>& files() const { return files_; }

 private:
  // Stakes in cents on the twelve streets and on black.
  struct Layout {
    std::array<long long, 12> streets{};
    long long black = 0;

    long long total() const;
    bool empty() const { return total() == 0; }
  };

  struct Phase {
    long long in_cycle_us;  // microseconds since betting last opened
    bool open;
  };

  Phase phase();  // settles first
  void settle_passed_spins();
  int draw_result();
  // Lays `bets` on the table if it fits, else records why not.
  bool lay(std::string_view operation, const Layout& bets);
  void refuse(std::string_view operation, std::string reason);
  void record(std::string operation, std::string arguments, std::string answer = {},
              double waited = 0);
  void append_line(const std::string& file_name, const std::string& line);
  template <class T>
  void save_series(const std::vector<T>& values, const std::string& name,
                   std::string (*text_of)(T));
  std::filesystem::path free_file(const std::string& stem, const std::string& extension);
  void note_file(const std::filesystem::path& file);
  const DurationText& duration_of(const HostValuePtr& value, std::string_view operation) const;

  SpinSource& wheel_;
  Clock& clock_;
  SimulatedTableOptions options_;
  std::vector<double> base_units_;
  std::vector<std::shared_ptr<const Chip>> chips_;
  double max_street_;
  long long max_street_cents_;
  double origin_;
  long long open_us_;
  long long period_us_;

  long long balance_cents_;
  long long selected_cents_;
  Layout layout_;
  Layout last_settled_;
  std::vector<Layout> laid_;  // every accepted action of this spin, for undo
  long long spins_settled_ = 0;
  long long light_asks_ = 0;
  std::deque<int> history_;
  std::deque<SpinOutcome> spins_;

  std::deque<TableCall> calls_;
  std::deque<Refusal> refusals_;
  long long call_count_ = 0;
  long long refusal_count_ = 0;
  std::optional<long long> last_saved_spin_;
  std::vector<std::vector<long long>> saved_spins_;
  std::vector<std::vector<double>> saved_balances_;
  std::vector<RunRecord> records_;
  std::vector<std::string> record_rows_;
  std::vector<std::string> emails_;
  std::vector<std::filesystem::path> files_;
};

}  // namespace orvanta::simhost

#endif  // ORVANTA_SIMHOST_SIMULATED_TABLE_H_
