// The host's table services for one casino table in one currency.
//
// The host's operations take the casino, the table, the currency and the
// host's version value along with what varies. Those are the host's own
// values and must reach it unchanged, so the library never holds them: an
// adapter (or the embedded host) binds them into a TableServices object for
// one call of an entry operation, and the library passes only what varies,
// in the host's argument order. The same object carries the user's e-mail
// address of a live run, which the library also only passes on.
//
// Every operation may block (the host may wait for the table) and may throw;
// the library lets every exception through unchanged.

#ifndef ORVANTA_STRATEGY_HOST_TABLE_SERVICES_H_
#define ORVANTA_STRATEGY_HOST_TABLE_SERVICES_H_

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "strategy/host/host_value.h"

namespace orvanta {

// One entry of find_best_combination's answer: take `chip` `count` times.
// `value` is the amount the chip is worth, as the host's answer gives it,
// so that the run can tell what the chips make before it lays them.
struct ChipCount {
  HostValuePtr chip;  // the host's chip value, handed back to click_at_base_unit
  long long count;
  double value;
};

// What lies on each street of the table, streets 1 to 12 at 0 to 11.
using StreetStakes = std::array<double, 12>;

// The nine values of save_data, but for the casino, which the table
// services add at position 1, and the display name at position 2.
struct RunRecord {
  std::string formatted_date;  // "%d/%m/%Y"
  double base_unit;
  double initial_balance;
  double goal;
  double balance;
  std::string outcome;      // "Won", "Lost", "Tied" or "Table Limit"
  HostValuePtr total_time;  // format_time's answer, as it came
};

// The values of send_email that vary; the casino, the table, the address,
// the currency and the display name are added in the host's order.
struct RunReport {
  std::string outcome;
  double base_unit;
  double initial_balance;
  double balance;
  double goal;
  HostValuePtr total_time;
};

inline constexpr std::string_view kDisplayName = "Orvanta";

// The chip values of a table: all that the estimates need of it.
class ChipValues {
 public:
  virtual ~ChipValues() = default;

  // The table's chip values in the host's order. The library reports a
  // chosen chip by its position as well as its value, so that an adapter
  // can hand back the host's own object.
  virtual std::vector<double> get_base_units() = 0;
};

class TableServices : public ChipValues {
 public:
  // Element 2 of the host's max_bets: the largest stake one street takes.
  virtual double max_street() = 0;

  virtual bool is_light() = 0;
  virtual void mute() = 0;
  virtual void speak_message() = 0;
  virtual bool can_I_bet() = 0;
  virtual bool bet_time_closed() = 0;
  virtual void click_at(double x, double y) = 0;

  // The host's own chip object at `position` of the latest get_base_units
  // answer, for click_at_base_unit; no action on the table. REQUIRES:
  // position < that answer's size (std::out_of_range otherwise).
  virtual HostValuePtr base_unit_chip(std::size_t position) = 0;
  virtual void click_at_base_unit(const HostValuePtr& chip, double balance,
                                  double initial_balance) = 0;
  // Chips that make `amount` (rounded to two decimals), in the host's order.
  virtual std::vector<ChipCount> find_best_combination(double amount) = 0;
  // One chip of the selected value on the street numbered 1 to 12.
  virtual void click_on_triple(int street_number) = 0;
  virtual void click_at_repeat(double initial_balance) = 0;
  virtual void click_at_double(double initial_balance) = 0;
  virtual void click_on_black() = 0;
  virtual void click_at_undo(double balance, double initial_balance) = 0;

  // The result at `position` of the table's history, 1 the latest, 0 to 36.
  virtual int result_check(int position) = 0;

  // What lies on the table's streets now, when the host can tell; empty
  // when it cannot. The host's own services offer no such query, so this
  // is no host operation: a host that can tell (the embedded table) says
  // so, and the run then checks at the close of betting that the table
  // holds what it staked. Nothing is clicked or recorded.
  virtual std::optional<StreetStakes> stakes_on_streets() { return std::nullopt; }

  virtual HostValuePtr format_time(long long seconds) = 0;
  virtual void save_balance(const std::vector<long long>& values) = 0;
  virtual void save_balance(const std::vector<double>& values) = 0;
  virtual void save_data(const RunRecord& record) = 0;
  virtual void send_email(const RunReport& report, std::string_view from_addr) = 0;
};

// TableServices that forward every call to a target, so that a test (or a
// decorator) overrides only the calls it changes. The target must outlive
// the wrapper.
class TableServicesWrapper : public TableServices {
 public:
  explicit TableServicesWrapper(TableServices& target) : target_(target) {}

  TableServices& target() const { return target_; }

  std::vector<double> get_base_units() override { return target_.get_base_units(); }
  double max_street() override { return target_.max_street(); }
  bool is_light() override { return target_.is_light(); }
  void mute() override { target_.mute(); }
  void speak_message() override { target_.speak_message(); }
  bool can_I_bet() override { return target_.can_I_bet(); }
  bool bet_time_closed() override { return target_.bet_time_closed(); }
  void click_at(double x, double y) override { target_.click_at(x, y); }
  HostValuePtr base_unit_chip(std::size_t position) override {
    return target_.base_unit_chip(position);
  }
  void click_at_base_unit(const HostValuePtr& chip, double balance,
                          double initial_balance) override {
    target_.click_at_base_unit(chip, balance, initial_balance);
  }
  std::vector<ChipCount> find_best_combination(double amount) override {
    return target_.find_best_combination(amount);
  }
  void click_on_triple(int street_number) override { target_.click_on_triple(street_number); }
  void click_at_repeat(double initial_balance) override {
    target_.click_at_repeat(initial_balance);
  }
  void click_at_double(double initial_balance) override {
    target_.click_at_double(initial_balance);
  }
  void click_on_black() override { target_.click_on_black(); }
  void click_at_undo(double balance, double initial_balance) override {
    target_.click_at_undo(balance, initial_balance);
  }
  int result_check(int position) override { return target_.result_check(position); }
  std::optional<StreetStakes> stakes_on_streets() override { return target_.stakes_on_streets(); }
  HostValuePtr format_time(long long seconds) override { return target_.format_time(seconds); }
  void save_balance(const std::vector<long long>& values) override { target_.save_balance(values); }
  void save_balance(const std::vector<double>& values) override { target_.save_balance(values); }
  void save_data(const RunRecord& record) override { target_.save_data(record); }
  void send_email(const RunReport& report, std::string_view from_addr) override {
    target_.send_email(report, from_addr);
  }

 private:
  TableServices& target_;
};

}  // namespace orvanta

#endif  // ORVANTA_STRATEGY_HOST_TABLE_SERVICES_H_
