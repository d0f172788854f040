/*
 * Keeps a table's money as whole cents and moves it between the balance and the stakes lying on
 * the table. The constructor loads chips and street limit from the catalogue; after that a bet is
 * meant to go through refusal_of() and then lay(), which moves the money and records the action.
 * undo() reverses the latest recorded action, and settle() pays the result and ends the spin.
 * Amounts given as double enter through cents_of() or to_cents(), so sums and comparisons are
 * exact integer work.
 */
#include "simhost/table_layout.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <stdexcept>

#include "base/number_text.h"
#include "simhost/chip_combination.h"
#include "strategy/rules/money.h"

namespace orvanta::simhost {

namespace {

// Indexed by pocket number, 0 to 36; pocket 0 stays false, so black loses on it.
constexpr std::array<bool, 37> kBlack = [] {
  std::array<bool, 37> black{};
  for (const int pocket : {2, 4, 6, 8, 10, 11, 13, 15, 17, 20, 22, 24, 26, 28, 29, 31, 33, 35}) {
    black[static_cast<std::size_t>(pocket)] = true;
  }
  return black;
}();

// A hit street returns its stake and eleven times it; black its stake twice.
constexpr long long kStreetReturn = 12;
constexpr long long kBlackReturn = 2;

std::string street_limit_reason(int street_number, long long limit_cents) {
  return "street " + std::to_string(street_number) + " would pass the table's limit of " +
         base::amount_text(from_cents(limit_cents));
}

}  // namespace

// The negated comparison also catches NaN, for which every comparison is false. The second
// rounding matters because the product can fall just short of a whole number: 0.29 * 100.0 gives
// 28.999999999999996, which a plain cast would cut to 28.
std::optional<long long> cents_of(double amount) {
  if (!(std::fabs(amount) < kLargestAmount)) return std::nullopt;
  return std::llround(round2(amount) * 100.0);
}

long long to_cents(double amount) {
  const auto cents = cents_of(amount);
  if (!cents) {
    throw std::out_of_range("the amount " + base::amount_text(amount) +
                            " is beyond the table's count");
  }
  return *cents;
}

double from_cents(long long cents) { return static_cast<double>(cents) / 100.0; }

Chip::Chip(double value) : value_(value), cents_(to_cents(value)) {}

long long Stakes::total() const { return std::accumulate(streets.begin(), streets.end(), black); }

void check_street_number(int street_number, const std::string& operation) {
  if (street_number < 1 || street_number > kStreetCount) {
    throw std::out_of_range(operation + ": street number " + std::to_string(street_number) +
                            " is not one of 1 to " + std::to_string(kStreetCount));
  }
}

TableLayout::TableLayout(const Catalogue& catalogue, const std::string& casino,
                         const std::string& table, const std::string& currency)
    : base_units_(catalogue.get_base_units(casino, table, currency)) {
  if (base_units_.empty()) {
    throw std::invalid_argument(casino + " / " + table + " has no chips in " + currency);
  }
  for (const double value : base_units_) {
    auto chip = std::make_shared<const Chip>(value);
    // Tested in cents, so a positive value that rounds to no cents, such as 0.004, is refused too.
    if (!(chip->cents() > 0)) {
      throw std::invalid_argument("chip value " + base::amount_text(value) + " is not above zero");
    }
    chips_.push_back(std::move(chip));
  }
  max_street_ = catalogue.table(casino, table).max_bets.at(2);
  max_street_cents_ = to_cents(max_street_);
  // The catalogue's order of chips is not relied on, hence the search. Dereferencing its result
  // needs at least one chip, which the check for an empty list above ensures.
  selected_cents_ =
      std::min_element(chips_.begin(), chips_.end(),
                       [](const auto& a, const auto& b) { return a->cents() < b->cents(); })
          ->get()
          ->cents();
}

void TableLayout::set_balance(double balance) {
  if (!std::isfinite(balance) || balance < 0) {
    throw std::invalid_argument("the table's balance must be a finite amount of at least zero");
  }
  // A finite amount from kLargestAmount on passes the check above and is refused here with
  // std::out_of_range; the old balance then stays.
  balance_cents_ = to_cents(balance);
}

// Compares cents rather than doubles, so a value with a small rounding error still finds its chip.
// An amount beyond the table's count throws instead of giving nullptr.
std::shared_ptr<const Chip> TableLayout::chip_worth(double value) const {
  const long long cents = to_cents(value);
  for (const auto& chip : chips_) {
    if (chip->cents() == cents) return chip;
  }
  return nullptr;
}

std::vector<ChipCount> TableLayout::fewest_chips_for(double amount) const {
  std::vector<ChipCount> answer;
  const auto amount_cents = cents_of(amount);
  if (!amount_cents || *amount_cents <= 0) return answer;
  std::vector<long long> cents;
  for (const auto& chip : chips_) cents.push_back(chip->cents());
  for (const auto& [chip_cents, count] : fewest_chips(cents, *amount_cents)) {
    const long long wanted = chip_cents;  // a lambda cannot capture a binding before clang 16
    // The result is dereferenced unchecked: this relies on fewest_chips() answering only with
    // values from the list it was given.
    const auto found = std::find_if(chips_.begin(), chips_.end(),
                                    [&](const auto& chip) { return chip->cents() == wanted; });
    answer.push_back({*found, count, (*found)->value()});
  }
  return answer;
}

// The balance is tested first, so its reason wins when both apply. The limit counts what already
// lies on the street: with a limit of 10000 cents and 8000 laid, 2000 more is accepted and 2500 is
// refused.
std::optional<std::string> TableLayout::refusal_of(const Stakes& bets) const {
  if (bets.total() > balance_cents_) {
    return "the balance of " + base::amount_text(from_cents(balance_cents_)) + " does not cover " +
           base::amount_text(from_cents(bets.total()));
  }
  for (std::size_t k = 0; k < on_table_.streets.size(); ++k) {
    if (on_table_.streets[k] + bets.streets[k] > max_street_cents_) {
      return street_limit_reason(static_cast<int>(k) + 1, max_street_cents_);
    }
  }
  return std::nullopt;
}

// Checks nothing itself. Balance plus stakes on the table stays the same here and in undo(), and
// on_table_ stays the sum of the actions in laid_.
void TableLayout::lay(const Stakes& bets) {
  for (std::size_t k = 0; k < on_table_.streets.size(); ++k) {
    on_table_.streets[k] += bets.streets[k];
  }
  on_table_.black += bets.black;
  balance_cents_ -= bets.total();
  laid_.push_back(bets);
}

bool TableLayout::undo() {
  if (laid_.empty()) return false;
  const Stakes bets = laid_.back();
  laid_.pop_back();
  for (std::size_t k = 0; k < on_table_.streets.size(); ++k) {
    on_table_.streets[k] -= bets.streets[k];
  }
  on_table_.black -= bets.black;
  balance_cents_ += bets.total();
  return true;
}

// The stakes left the balance in lay(), so only the returned money is added. With 200 cents on the
// hit street and 500 on black, a black result returns 12 * 200 + 2 * 500 = 3400.
Payout TableLayout::settle(int result) {
  long long returned = 0;
  const Street street = find_street(result);
  if (street != kNoStreet) {
    returned += kStreetReturn * on_table_.streets[static_cast<std::size_t>(street)];
  }
  if (kBlack[static_cast<std::size_t>(result)]) returned += kBlackReturn * on_table_.black;
  const long long staked = on_table_.total();
  balance_cents_ += returned;
  // Must come before the table is cleared. A spin without stakes leaves the earlier ones in place,
  // and clearing laid_ keeps undo() from taking back bets already settled.
  if (!on_table_.empty()) last_settled_ = on_table_;
  on_table_ = {};
  laid_.clear();
  return {staked, returned, balance_cents_};
}

}  // namespace orvanta::simhost
