#include "simhost/simulated_table.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <numeric>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "simhost/chip_combination.h"
#include "simhost/host_time.h"
#include "simhost/text.h"
#include "strategy/rules/money.h"

namespace orvanta::simhost {

namespace {

constexpr std::array<bool, 37> kBlack = [] {
  std::array<bool, 37> black{};
  for (const int pocket : {2, 4, 6, 8, 10, 11, 13, 15, 17, 20, 22, 24, 26, 28, 29, 31, 33, 35}) {
    black[static_cast<std::size_t>(pocket)] = true;
  }
  return black;
}();

// Amounts from 10^13 on are beyond what the table counts in cents.
constexpr double kLargestAmount = 1e13;

std::optional<long long> cents_of(double amount) {
  if (!(std::fabs(amount) < kLargestAmount)) return std::nullopt;
  return std::llround(round2(amount) * 100.0);
}

long long to_cents(double amount) {
  const auto cents = cents_of(amount);
  if (!cents) {
    throw std::out_of_range("the amount " + amount_text(amount) + " is beyond the table's count");
  }
  return *cents;
}

double from_cents(long long cents) { return static_cast<double>(cents) / 100.0; }

long long to_microseconds(double seconds) { return std::llround(seconds * 1e6); }

std::string bool_text(bool value) { return value ? "true" : "false"; }

std::string amounts_text(std::initializer_list<double> values) {
  std::string text;
  for (const double value : values) text += (text.empty() ? "" : ", ") + amount_text(value);
  return text;
}

void check_street_number(int street_number, std::string_view operation) {
  if (street_number < 1 || street_number > 12) {
    throw std::out_of_range(std::string(operation) + ": street number " +
                            std::to_string(street_number) + " is not one of 1 to 12");
  }
}

std::string street_limit_reason(int street_number, long long limit_cents) {
  return "street " + std::to_string(street_number) + " would pass the table's limit of " +
         amount_text(from_cents(limit_cents));
}

}  // namespace

Chip::Chip(double value) : value_(value), cents_(to_cents(value)) {}

std::function<bool(long long)> light_for_first(long long asks) {
  return [asks](long long n) { return n <= asks; };
}

long long SimulatedTable::Layout::total() const {
  return std::accumulate(streets.begin(), streets.end(), black);
}

SimulatedTable::SimulatedTable(const Catalogue& catalogue, SpinSource& wheel, Clock& clock,
                               SimulatedTableOptions options)
    : wheel_(wheel), clock_(clock), options_(std::move(options)) {
  base_units_ = catalogue.get_base_units(options_.casino, options_.table, options_.currency);
  if (base_units_.empty()) {
    throw std::invalid_argument(options_.casino + " / " + options_.table + " has no chips in " +
                                options_.currency);
  }
  for (const double value : base_units_) {
    auto chip = std::make_shared<const Chip>(value);
    if (!(chip->cents() > 0)) {
      throw std::invalid_argument("chip value " + amount_text(value) + " is not above zero");
    }
    chips_.push_back(std::move(chip));
  }
  max_street_ = catalogue.table(options_.casino, options_.table).max_bets.at(2);
  max_street_cents_ = to_cents(max_street_);
  if (!(options_.cycle.betting_open > 0) || !(options_.cycle.betting_closed > 0)) {
    throw std::invalid_argument("the betting phases must last longer than nothing");
  }
  open_us_ = to_microseconds(options_.cycle.betting_open);
  period_us_ = open_us_ + to_microseconds(options_.cycle.betting_closed);
  if (!std::isfinite(options_.balance) || options_.balance < 0) {
    throw std::invalid_argument("the table's balance must be a finite amount of at least zero");
  }
  balance_cents_ = to_cents(options_.balance);
  selected_cents_ =
      std::min_element(chips_.begin(), chips_.end(),
                       [](const auto& a, const auto& b) { return a->cents() < b->cents(); })
          ->get()
          ->cents();
  if (options_.history) {
    for (const int result : *options_.history) {
      if (result < 0 || result > 36) {
        throw std::out_of_range("a result on the table must be 0 to 36, not " +
                                std::to_string(result));
      }
    }
    history_ = *options_.history;
  } else {
    for (int i = 0; i < kOpeningHistory; ++i) history_.push_back(draw_result());
  }
  origin_ = clock_.now();
}

int SimulatedTable::draw_result() {
  const double pocket = wheel_.spin_wheel();
  if (!(pocket >= 0 && pocket <= 36) || pocket != std::floor(pocket)) {
    throw std::out_of_range("the wheel gave " + amount_text(pocket) +
                            ", not a pocket from 0 to 36");
  }
  return static_cast<int>(pocket);
}

void SimulatedTable::settle_passed_spins() {
  const long long elapsed = std::max(0LL, to_microseconds(clock_.now() - origin_));
  const long long due = elapsed / period_us_;
  while (spins_settled_ < due) {
    ++spins_settled_;
    const int result = draw_result();
    long long returned = 0;
    if (result != 0) returned += 12 * layout_.streets[static_cast<std::size_t>((result - 1) / 3)];
    if (kBlack[static_cast<std::size_t>(result)]) returned += 2 * layout_.black;
    const long long staked = layout_.total();
    balance_cents_ += returned;
    if (!layout_.empty()) last_settled_ = layout_;
    layout_ = {};
    laid_.clear();
    history_.push_back(result);
    const SpinOutcome outcome{spins_settled_,
                              origin_ + static_cast<double>(spins_settled_ * period_us_) / 1e6,
                              result,
                              from_cents(staked),
                              from_cents(returned),
                              from_cents(balance_cents_)};
    spins_.push_back(outcome);
    if (options_.on_spin) options_.on_spin(outcome);
  }
}

SimulatedTable::Phase SimulatedTable::phase() {
  settle_passed_spins();
  const long long elapsed = std::max(0LL, to_microseconds(clock_.now() - origin_));
  const long long in_cycle = elapsed % period_us_;
  return {in_cycle, in_cycle < open_us_};
}

void SimulatedTable::record(std::string operation, std::string arguments, std::string answer,
                            double waited) {
  calls_.push_back({clock_.now() - waited, std::move(operation), std::move(arguments),
                    std::move(answer), waited});
}

void SimulatedTable::refuse(std::string_view operation, std::string reason) {
  refusals_.push_back({clock_.now(), std::string(operation), std::move(reason)});
}

bool SimulatedTable::lay(std::string_view operation, const Layout& bets) {
  if (!phase().open) {
    refuse(operation, "betting is closed");
    return false;
  }
  if (bets.total() > balance_cents_) {
    refuse(operation, "the balance of " + amount_text(from_cents(balance_cents_)) +
                          " does not cover " + amount_text(from_cents(bets.total())));
    return false;
  }
  for (std::size_t k = 0; k < 12; ++k) {
    if (layout_.streets[k] + bets.streets[k] > max_street_cents_) {
      refuse(operation, street_limit_reason(static_cast<int>(k) + 1, max_street_cents_));
      return false;
    }
  }
  for (std::size_t k = 0; k < 12; ++k) layout_.streets[k] += bets.streets[k];
  layout_.black += bets.black;
  balance_cents_ -= bets.total();
  laid_.push_back(bets);
  return true;
}

std::vector<double> SimulatedTable::get_base_units() {
  record("get_base_units", "");
  return base_units_;
}

double SimulatedTable::max_street() {
  record("max_bets", "", amount_text(max_street_));
  return max_street_;
}

bool SimulatedTable::is_light() {
  ++light_asks_;
  const bool light = options_.light && options_.light(light_asks_);
  record("is_light", "", bool_text(light));
  return light;
}

void SimulatedTable::mute() { record("mute", ""); }

void SimulatedTable::speak_message() { record("speak_message", ""); }

bool SimulatedTable::can_I_bet() {
  const double called = clock_.now();
  Phase now = phase();
  while (options_.wait_for_phase && !now.open) {
    host_wait(clock_, static_cast<double>(period_us_ - now.in_cycle_us) / 1e6);
    now = phase();
  }
  record("can_I_bet", "", bool_text(now.open), clock_.now() - called);
  return now.open;
}

bool SimulatedTable::bet_time_closed() {
  const double called = clock_.now();
  Phase now = phase();
  while (options_.wait_for_phase && now.open) {
    host_wait(clock_, static_cast<double>(open_us_ - now.in_cycle_us) / 1e6);
    now = phase();
  }
  record("bet_time_closed", "", bool_text(!now.open), clock_.now() - called);
  return !now.open;
}

void SimulatedTable::click_at(double x, double y) { record("click_at", amounts_text({x, y})); }

HostValuePtr SimulatedTable::base_unit_chip(std::size_t position) {
  if (position >= chips_.size()) {
    throw std::out_of_range("base_unit_chip: position " + std::to_string(position) + " of " +
                            std::to_string(chips_.size()) + " chip values");
  }
  return chips_[position];
}

HostValuePtr SimulatedTable::chip(double value) const {
  const long long cents = to_cents(value);
  for (const auto& chip : chips_) {
    if (chip->cents() == cents) return chip;
  }
  throw std::invalid_argument("no chip of " + amount_text(value) + " on " + options_.casino +
                              " / " + options_.table + " in " + options_.currency);
}

void SimulatedTable::click_at_base_unit(const HostValuePtr& chip_value, double balance,
                                        double initial_balance) {
  const auto* chosen = dynamic_cast<const Chip*>(chip_value.get());
  if (chosen == nullptr) {
    throw std::invalid_argument("click_at_base_unit: not a chip of the embedded table");
  }
  record("click_at_base_unit", amounts_text({chosen->value(), balance, initial_balance}));
  // Only the table's own chip values can be selected.
  selected_cents_ = std::static_pointer_cast<const Chip>(chip(chosen->value()))->cents();
}

std::vector<ChipCount> SimulatedTable::find_best_combination(double amount) {
  std::vector<ChipCount> answer;
  std::string answer_text;
  const auto amount_cents = cents_of(amount);
  if (amount_cents && *amount_cents > 0) {
    std::vector<long long> cents;
    for (const auto& chip : chips_) cents.push_back(chip->cents());
    for (const auto& [chip_cents, count] : fewest_chips(cents, *amount_cents)) {
      const long long wanted = chip_cents;  // a lambda cannot capture a binding before clang 16
      const auto found = std::find_if(chips_.begin(), chips_.end(),
                                      [&](const auto& chip) { return chip->cents() == wanted; });
      answer.push_back({*found, count});
      answer_text += (answer_text.empty() ? "" : ", ") + amount_text((*found)->value()) + " x " +
                     std::to_string(count);
    }
  }
  record("find_best_combination", amount_text(amount), answer_text);
  return answer;
}

void SimulatedTable::click_on_triple(int street_number) {
  check_street_number(street_number, "click_on_triple");
  record("click_on_triple", std::to_string(street_number));
  Layout bets;
  bets.streets[static_cast<std::size_t>(street_number - 1)] = selected_cents_;
  lay("click_on_triple", bets);
}

void SimulatedTable::click_at_repeat(double initial_balance) {
  record("click_at_repeat", amount_text(initial_balance));
  if (last_settled_.empty()) {
    refuse("click_at_repeat", "no settled bets to repeat");
    return;
  }
  lay("click_at_repeat", last_settled_);
}

void SimulatedTable::click_at_double(double initial_balance) {
  record("click_at_double", amount_text(initial_balance));
  settle_passed_spins();
  if (layout_.empty()) {
    refuse("click_at_double", "no bets on the table to double");
    return;
  }
  const Layout bets = layout_;
  lay("click_at_double", bets);
}

void SimulatedTable::click_on_black() {
  record("click_on_black", "");
  Layout bets;
  bets.black = selected_cents_;
  lay("click_on_black", bets);
}

void SimulatedTable::click_at_undo(double balance, double initial_balance) {
  record("click_at_undo", amounts_text({balance, initial_balance}));
  if (!phase().open) {
    refuse("click_at_undo", "betting is closed");
    return;
  }
  if (laid_.empty()) {
    refuse("click_at_undo", "nothing laid to take back");
    return;
  }
  const Layout bets = laid_.back();
  laid_.pop_back();
  for (std::size_t k = 0; k < 12; ++k) layout_.streets[k] -= bets.streets[k];
  layout_.black -= bets.black;
  balance_cents_ += bets.total();
}

int SimulatedTable::result_check(int position) {
  settle_passed_spins();
  if (position < 1 || static_cast<std::size_t>(position) > history_.size()) {
    throw std::out_of_range("result_check: position " + std::to_string(position) +
                            " is not one of the " + std::to_string(history_.size()) +
                            " results on the table");
  }
  const int result = history_[history_.size() - static_cast<std::size_t>(position)];
  record("result_check", std::to_string(position), std::to_string(result));
  return result;
}

HostValuePtr SimulatedTable::format_time(long long seconds) {
  if (seconds < 0) {
    throw std::invalid_argument("format_time: " + std::to_string(seconds) +
                                " seconds is not a duration");
  }
  const auto two_digits = [](long long value) {
    return (value < 10 ? "0" : "") + std::to_string(value);
  };
  const std::string text = two_digits(seconds / 3600) + ":" + two_digits(seconds % 3600 / 60) +
                           ":" + two_digits(seconds % 60);
  record("format_time", std::to_string(seconds), text);
  return std::make_shared<const DurationText>(text);
}

void SimulatedTable::note_file(const std::filesystem::path& file) {
  if (std::find(files_.begin(), files_.end(), file) == files_.end()) files_.push_back(file);
}

void SimulatedTable::append_line(const std::string& file_name, const std::string& line) {
  if (options_.out_dir.empty()) return;
  std::filesystem::create_directories(options_.out_dir);
  const auto file = options_.out_dir / file_name;
  std::ofstream out(file, std::ios::app | std::ios::binary);
  out << line << '\n';
  out.close();
  if (!out) throw std::runtime_error("cannot write " + file.string());
  note_file(file);
}

std::filesystem::path SimulatedTable::free_file(const std::string& stem,
                                                const std::string& extension) {
  std::filesystem::create_directories(options_.out_dir);
  for (long long n = 1;; ++n) {
    auto file = options_.out_dir / (stem + "-" + std::to_string(n) + extension);
    if (!std::filesystem::exists(file)) return file;
  }
}

void SimulatedTable::save_balance(const std::vector<long long>& values) {
  std::string text;
  for (const long long value : values) text += (text.empty() ? "" : ",") + std::to_string(value);
  record("save_balance", text);
  saved_spins_.push_back(values);
  append_line("balances.csv", values.empty() ? "spins" : "spins," + text);
}

void SimulatedTable::save_balance(const std::vector<double>& values) {
  std::string text;
  for (const double value : values) text += (text.empty() ? "" : ",") + amount_text(value);
  record("save_balance", text);
  saved_balances_.push_back(values);
  append_line("balances.csv", values.empty() ? "balances" : "balances," + text);
}

const DurationText& SimulatedTable::duration_of(const HostValuePtr& value,
                                                std::string_view operation) const {
  const auto* duration = dynamic_cast<const DurationText*>(value.get());
  if (duration == nullptr) {
    throw std::invalid_argument(std::string(operation) +
                                ": the duration is not an answer of this table's format_time");
  }
  return *duration;
}

void SimulatedTable::save_data(const RunRecord& record_values) {
  const DurationText& duration = duration_of(record_values.total_time, "save_data");
  const std::string fields[] = {record_values.formatted_date,
                                options_.casino,
                                std::string(kDisplayName),
                                amount_text(record_values.base_unit),
                                amount_text(record_values.initial_balance),
                                amount_text(record_values.goal),
                                amount_text(record_values.balance),
                                record_values.outcome,
                                duration.text()};
  std::string row;
  for (const auto& field : fields) row += (row.empty() ? "" : ",") + csv_field(field);
  record("save_data", row);
  if (!options_.out_dir.empty()) {
    const auto file = options_.out_dir / "runs.csv";
    std::error_code ignored;
    if (!std::filesystem::exists(file, ignored) || std::filesystem::file_size(file, ignored) == 0) {
      append_line("runs.csv",
                  "date,casino,strategy,base_unit,initial_balance,goal,balance,outcome,duration");
    }
  }
  append_line("runs.csv", row);
  records_.push_back(record_values);
  record_rows_.push_back(row);
}

void SimulatedTable::send_email(const RunReport& report, std::string_view from_addr) {
  const DurationText& duration = duration_of(report.total_time, "send_email");
  const std::string text =
      "From: " + std::string(from_addr) + "\nTo: " + options_.to_addr +
      "\nSubject: " + std::string(kDisplayName) + " on " + options_.casino + " / " +
      options_.table + ": " + report.outcome + "\n\nOutcome: " + report.outcome +
      "\nCurrency: " + options_.currency + "\nBase unit: " + amount_text(report.base_unit) +
      "\nInitial balance: " + amount_text(report.initial_balance) +
      "\nFinal balance: " + amount_text(report.balance) + "\nGoal: " + amount_text(report.goal) +
      "\nDuration: " + duration.text() + "\nStrategy: " + std::string(kDisplayName) + "\n";
  record("send_email", report.outcome + ", from " + std::string(from_addr));
  if (!options_.out_dir.empty()) {
    const auto file = free_file("email", ".txt");
    std::ofstream out(file, std::ios::binary);
    out << text;
    out.close();
    if (!out) throw std::runtime_error("cannot write " + file.string());
    note_file(file);
  }
  emails_.push_back(text);
}

double SimulatedTable::balance() {
  settle_passed_spins();
  return from_cents(balance_cents_);
}

bool SimulatedTable::betting_open() { return phase().open; }

double SimulatedTable::on_street(int street_number) {
  check_street_number(street_number, "on_street");
  settle_passed_spins();
  return from_cents(layout_.streets[static_cast<std::size_t>(street_number - 1)]);
}

double SimulatedTable::on_black() {
  settle_passed_spins();
  return from_cents(layout_.black);
}

const std::vector<int>& SimulatedTable::history() {
  settle_passed_spins();
  return history_;
}

const std::vector<SpinOutcome>& SimulatedTable::spins() {
  settle_passed_spins();
  return spins_;
}

}  // namespace orvanta::simhost
