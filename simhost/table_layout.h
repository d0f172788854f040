// The embedded table's layout and money: its chips, the chip selected, the
// stakes on the twelve streets and on black, the balance, and what a result
// pays.
//
// Money is kept in whole cents. A chip laid is taken from the balance; at
// the result a street hit pays 11 to 1 (the stake back and eleven times it),
// black pays 1 to 1, and whatever lay on the table is cleared. Stakes that
// would not fit (a balance that does not cover them, a street above the
// table's limit) are refused with the reason, and change nothing. Whether
// betting is open is the betting cycle's to say (betting_cycle.h).

#ifndef ORVANTA_SIMHOST_TABLE_LAYOUT_H_
#define ORVANTA_SIMHOST_TABLE_LAYOUT_H_

#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "simhost/catalogue.h"
#include "strategy/host/host_value.h"
#include "strategy/host/table_services.h"
#include "strategy/rules/streets.h"

namespace orvanta::simhost {

// Amounts from 10^13 on are beyond what the table counts in cents.
inline constexpr double kLargestAmount = 1e13;

// `amount` rounded to whole cents; empty from kLargestAmount on, and for NaN.
std::optional<long long> cents_of(double amount);
// cents_of, or std::out_of_range naming the amount.
long long to_cents(double amount);
double from_cents(long long cents);

// A chip of the embedded table, as find_best_combination hands it out and
// click_at_base_unit takes it back.
class Chip final : public HostValue {
 public:
  // std::out_of_range for a value beyond the table's count.
  explicit Chip(double value);
  double value() const { return value_; }
  long long cents() const { return cents_; }

 private:
  double value_;
  long long cents_;
};

// Stakes in cents on the twelve streets and on black.
struct Stakes {
  std::array<long long, kStreetCount> streets{};
  long long black = 0;

  long long total() const;
  bool empty() const { return total() == 0; }
};

// What a result did to the bets on the table, in cents.
struct Payout {
  long long staked;    // what lay on the table
  long long returned;  // what came back, stakes of hit bets included
  long long balance;   // the balance afterwards
};

// REQUIRES: 1 <= street_number <= kStreetCount, else std::out_of_range
// naming `operation`.
void check_street_number(int street_number, const std::string& operation);

class TableLayout {
 public:
  // The chips of the casino's table in the currency, and its limit per
  // street (element 2 of max_bets): std::invalid_argument when the table
  // is not in the catalogue, has no chips there or a chip of no value. The
  // smallest chip is selected; the balance is zero.
  TableLayout(const Catalogue& catalogue, const std::string& casino, const std::string& table,
              const std::string& currency);

  // REQUIRES: a finite amount of at least zero, else std::invalid_argument.
  void set_balance(double balance);

  const std::vector<double>& base_units() const { return base_units_; }
  std::size_t chip_count() const { return chips_.size(); }
  double max_street() const { return max_street_; }

  // The chip at `position` of the table's chip values; REQUIRES: position
  // < chip_count(). The chip worth `value`, or empty.
  HostValuePtr chip_at(std::size_t position) const { return chips_.at(position); }
  std::shared_ptr<const Chip> chip_worth(double value) const;
  void select(const Chip& chip) { selected_cents_ = chip.cents(); }
  long long selected_cents() const { return selected_cents_; }

  // The fewest of the table's chips that make up `amount` rounded to
  // cents, the largest chip first; none for an amount of no cents, beyond
  // the table's count or that the chips cannot make.
  std::vector<ChipCount> fewest_chips_for(double amount) const;

  // Why `bets` cannot be added to what lies on the table, or empty.
  std::optional<std::string> refusal_of(const Stakes& bets) const;
  // Adds `bets` (REQUIRES: refusal_of(bets) is empty) as one action.
  void lay(const Stakes& bets);
  // Takes back the latest action of this spin; false when there is none.
  bool undo();

  const Stakes& on_table() const { return on_table_; }
  // The stakes of the latest spin that had any: what repeat lays again.
  const Stakes& last_settled() const { return last_settled_; }
  long long balance_cents() const { return balance_cents_; }

  // Pays the stakes on the table for `result` and clears it.
  Payout settle(int result);

 private:
  std::vector<double> base_units_;
  std::vector<std::shared_ptr<const Chip>> chips_;
  double max_street_;
  long long max_street_cents_;
  long long selected_cents_;
  long long balance_cents_ = 0;
  Stakes on_table_;
  Stakes last_settled_;
  std::vector<Stakes> laid_;  // every accepted action of this spin, for undo
};

}  // namespace orvanta::simhost

#endif  // ORVANTA_SIMHOST_TABLE_LAYOUT_H_
