/*
 * Answers a strategy's calls as a roulette table would, keeping a log of them while the betting
 * cycle, the layout and the run records do the work. Clicks that lay bets meet in one routine,
 * which checks the phase and the layout's own limits before any stake changes. Readings of the
 * balance and of the stakes first settle the spins that the clock has already passed. A settled
 * spin with a stake on it is held back until the run asks for it to be recorded, so settling and
 * recording are two separate steps.
 */
#include "simhost/simulated_table.h"

#include <stdexcept>
#include <utility>

#include "base/join.h"
#include "base/number_text.h"
#include "strategy/rules/splitmix64.h"

namespace orvanta::simhost {

namespace {

std::string bool_text(bool value) { return value ? "true" : "false"; }

std::string amounts_text(std::initializer_list<double> values) {
  return base::join(values, ", ", base::amount_text);
}

// The two fallback functions hold a reference to the clock, so the clock must outlive the records
// that call them. Each reads the clock when called, not when the options are built.
RecordsOptions records_options(const SimulatedTableOptions& options, Clock& clock) {
  RecordsOptions records;
  records.out_dir = options.out_dir;
  records.keep_saved_series = options.keep_saved_series;
  records.casino = options.casino;
  records.table = options.table;
  records.currency = options.currency;
  records.to_addr = options.to_addr;
  records.run_id = options.run_id;
  records.initial_balance = options.balance;
  records.settings = options.settings;
  records.mail_date = options.mail_date;
  records.chance_now = options.chance_now;
  records.lock_wait = options.records_lock_wait;
  records.wall_time = options.wall_time;
  if (!records.mail_date) records.mail_date = [&clock] { return mail_date(clock.today(), 0); };
  if (!records.wall_time) {
    records.wall_time = [&clock] { return local_midnight(clock.today()) + clock.now(); };
  }
  return records;
}

}  // namespace

// Overrides only the waiting, cycle and miss fields set here; whatever else the caller put in the
// options is kept. The one seed feeds both the phase lengths and the misses, so the same seed
// repeats both.
SimulatedTableOptions answering_at_once(SimulatedTableOptions options, std::uint64_t seed) {
  options.wait_for_phase = false;
  options.cycle.betting_open = 32;
  options.cycle.betting_open_most = 60;
  options.cycle.betting_closed = 3;
  options.cycle.betting_closed_most = 15;
  options.cycle.lengths_seed = seed;
  options.cycle.time_to_bet = 30;
  options.misses_one_in = 20;
  options.misses_seed = splitmix64_mix(seed);
  return options;
}

// With asks = 3, questions 1, 2 and 3 get true and question 4 gets false; zero or less never gives
// true.
std::function<bool(long long)> light_for_first(long long asks) {
  return [asks](long long n) { return n <= asks; };
}

// Members are built in their declared order, so options_ takes over the argument first and the
// later ones read options_, never the moved-from parameter. The table is opened while records_ is
// being initialised: the layout, cycle and log exist by then, but the counters and
// unrecorded_round_ declared after records_ do not yet hold their starting values, so opening must
// not depend on them.
SimulatedTable::SimulatedTable(const Catalogue& catalogue, SpinSource& wheel, Clock& clock,
                               HostTime& host_time, SimulatedTableOptions options)
    : clock_(clock),
      options_(std::move(options)),
      misses_state_(options_.misses_seed),
      layout_(catalogue, options_.casino, options_.table, options_.currency),
      cycle_(wheel, clock, host_time, layout_, options_.cycle, options_.kept_entries,
             [this](const SpinOutcome& spin) {
               // A spin without a stake still reaches on_spin, but it neither advances the round
               // number nor becomes a row of the records.
               if (spin.staked > 0) {
                 ++rounds_settled_;
                 // One slot only: a further staked spin replaces a round that has not been
                 // recorded yet.
                 unrecorded_round_ = spin;
               }
               if (options_.on_spin) options_.on_spin(spin);
             }),
      log_(options_.kept_entries),
      records_(open_for_records(clock)) {}

RecordsOptions SimulatedTable::open_for_records(Clock& clock) {
  // What can refuse the table is done before the records open their
  // folder, where they move aside files of an older layout.
  layout_.set_balance(options_.balance);
  cycle_.open(options_.history);
  return records_options(options_, clock);
}

// The slot is emptied before the round is added, so a second call adds nothing, even if adding it
// threw.
void SimulatedTable::record_round() {
  if (!unrecorded_round_) return;
  const SpinOutcome spin = *unrecorded_round_;
  unrecorded_round_.reset();
  records_.add_round(spin.result, spin.staked, spin.returned, spin.balance);
}

void SimulatedTable::record(std::string operation, std::string arguments, std::string answer,
                            double waited) {
  // The entry carries the time the call began: at clock time 100 after waiting 4 seconds, it is
  // stamped 96.
  log_.add(TableCall{clock_.now() - waited, std::move(operation), std::move(arguments),
                     std::move(answer), waited});
}

// The round named is the one being played: after 4 settled spins with a stake, the message says
// round 5. It is composed before `reason` is moved into the log, and the log entry is made before
// the throw, so a refusal that raises is still counted.
void SimulatedTable::refuse(std::string_view operation, std::string reason) {
  const std::string message = "the table refused " + std::string(operation) + " in round " +
                              std::to_string(rounds_settled_ + 1) + ": " + reason;
  log_.add(Refusal{clock_.now(), std::string(operation), std::move(reason)});
  if (options_.refusals_raise) throw std::runtime_error(message);
}

// The layout changes only after both checks pass, so a refused click leaves the stakes as they
// were. False comes back only with refusals_raise off; otherwise refuse throws.
bool SimulatedTable::lay(std::string_view operation, const Stakes& bets) {
  if (!cycle_.phase().open) {
    refuse(operation, "betting is closed");
    return false;
  }
  if (auto reason = layout_.refusal_of(bets)) {
    refuse(operation, std::move(*reason));
    return false;
  }
  layout_.lay(bets);
  return true;
}

std::vector<double> SimulatedTable::get_base_units() {
  record("get_base_units", "");
  return layout_.base_units();
}

double SimulatedTable::max_street() {
  // Logged as max_bets, not under the method's own name, so a search of the calls must use that.
  record("max_bets", "", base::amount_text(layout_.max_street()));
  return layout_.max_street();
}

bool SimulatedTable::is_light() {
  // Counted before asking, so the first question is number 1, and counted even when no light
  // function is set.
  ++light_asks_;
  const bool light = options_.light && options_.light(light_asks_);
  record("is_light", "", bool_text(light));
  return light;
}

void SimulatedTable::mute() { record("mute", ""); }

void SimulatedTable::speak_message() { record("speak_message", ""); }

// Draws nothing when the table waits or misses are off. Otherwise each call advances the state one
// step, and a mixed value divisible by misses_one_in is a miss: with 20, about one draw in twenty;
// with 1, every draw.
bool SimulatedTable::misses() {
  if (options_.wait_for_phase || options_.misses_one_in <= 0) return false;
  misses_state_ += kSplitmix64Gamma;
  return splitmix64_mix(misses_state_) % static_cast<std::uint64_t>(options_.misses_one_in) == 0;
}

bool SimulatedTable::can_I_bet() {
  const double called = clock_.now();
  // A miss is drawn only if the phase would give true, so false answers use up no draw. Moving
  // misses() to the front would change which answers a given seed spoils.
  const bool open = cycle_.open_after_waiting(options_.wait_for_phase) && !misses();
  record("can_I_bet", "", bool_text(open), clock_.now() - called);
  return open;
}

bool SimulatedTable::bet_time_closed() {
  const double called = clock_.now();
  // Shares its sequence of misses with can_I_bet, so the order in which the two are called decides
  // which answers are missed.
  const bool closed = cycle_.closed_after_waiting(options_.wait_for_phase) && !misses();
  record("bet_time_closed", "", bool_text(closed), clock_.now() - called);
  return closed;
}

void SimulatedTable::click_at(double x, double y) { record("click_at", amounts_text({x, y})); }

HostValuePtr SimulatedTable::base_unit_chip(std::size_t position) {
  if (position >= layout_.chip_count()) {
    throw std::out_of_range("base_unit_chip: position " + std::to_string(position) + " of " +
                            std::to_string(layout_.chip_count()) + " chip values");
  }
  return layout_.chip_at(position);
}

HostValuePtr SimulatedTable::chip(double value) const {
  if (auto found = layout_.chip_worth(value)) return found;
  throw std::invalid_argument("no chip of " + base::amount_text(value) + " on " + options_.casino +
                              " / " + options_.table + " in " + options_.currency);
}

void SimulatedTable::click_at_base_unit(const HostValuePtr& chip_value, double balance,
                                        double initial_balance) {
  // A null pointer fails this cast too, so it is rejected like a foreign value.
  const auto* chosen = dynamic_cast<const Chip*>(chip_value.get());
  if (chosen == nullptr) {
    throw std::invalid_argument("click_at_base_unit: not a chip of the embedded table");
  }
  // Logged before the value is looked up, so a chip whose value this table lacks leaves an entry
  // and then throws.
  record("click_at_base_unit", amounts_text({chosen->value(), balance, initial_balance}));
  // Only the table's own chip values can be selected.
  layout_.select(*std::static_pointer_cast<const Chip>(chip(chosen->value())));
}

std::vector<ChipCount> SimulatedTable::find_best_combination(double amount) {
  std::vector<ChipCount> answer = layout_.fewest_chips_for(amount);
  record("find_best_combination", base::amount_text(amount),
         base::join(answer, ", ", [](const ChipCount& entry) {
           // The unchecked cast relies on fewest_chips_for handing out nothing but Chip objects.
           return base::amount_text(static_cast<const Chip&>(*entry.chip).value()) + " x " +
                  std::to_string(entry.count);
         }));
  return answer;
}

void SimulatedTable::click_on_triple(int street_number) {
  // Checked ahead of the log and the index: a bad number leaves no entry, and streets 1 to 12
  // become indexes 0 to 11.
  check_street_number(street_number, "click_on_triple");
  record("click_on_triple", std::to_string(street_number));
  Stakes bets;
  bets.streets[static_cast<std::size_t>(street_number - 1)] = layout_.selected_cents();
  lay("click_on_triple", bets);
}

void SimulatedTable::click_at_repeat(double initial_balance) {
  record("click_at_repeat", base::amount_text(initial_balance));
  if (layout_.last_settled().empty()) {
    refuse("click_at_repeat", "no settled bets to repeat");
    return;
  }
  lay("click_at_repeat", layout_.last_settled());
}

void SimulatedTable::click_at_double(double initial_balance) {
  record("click_at_double", base::amount_text(initial_balance));
  // Without this, stakes of a round whose spin has already passed could be doubled.
  cycle_.settle_passed_spins();
  if (layout_.on_table().empty()) {
    refuse("click_at_double", "no bets on the table to double");
    return;
  }
  // A copy, so the amount to add stays fixed while the layout changes: 5 on a street gets another
  // 5 and stands at 10.
  const Stakes bets = layout_.on_table();
  lay("click_at_double", bets);
}

void SimulatedTable::click_on_black() {
  record("click_on_black", "");
  Stakes bets;
  bets.black = layout_.selected_cents();
  lay("click_on_black", bets);
}

void SimulatedTable::click_at_undo(double balance, double initial_balance) {
  record("click_at_undo", amounts_text({balance, initial_balance}));
  if (!cycle_.phase().open) {
    refuse("click_at_undo", "betting is closed");
    return;
  }
  if (!layout_.undo()) refuse("click_at_undo", "nothing laid to take back");
}

int SimulatedTable::result_check(int position) {
  const std::deque<int>& history = cycle_.history();
  if (position < 1 || static_cast<std::size_t>(position) > history.size()) {
    throw std::out_of_range("result_check: position " + std::to_string(position) +
                            " is not one of the " + std::to_string(history.size()) +
                            " results on the table");
  }
  // Position 1 is the newest result, at the back of the deque: with 10 results, position 1 reads
  // index 9 and position 10 reads index 0.
  const int result = history[history.size() - static_cast<std::size_t>(position)];
  record("result_check", std::to_string(position), std::to_string(result));
  return result;
}

std::optional<StreetStakes> SimulatedTable::stakes_on_streets() {
  cycle_.settle_passed_spins();
  StreetStakes stakes{};
  for (std::size_t k = 0; k < stakes.size(); ++k) {
    stakes[k] = from_cents(layout_.on_table().streets[k]);
  }
  return stakes;
}

HostValuePtr SimulatedTable::format_time(long long seconds) {
  const std::string text = duration_text(seconds);
  record("format_time", std::to_string(seconds), text);
  return std::make_shared<const DurationText>(text);
}

// The element type picks the series: whole numbers are saved as spins, doubles as balances.
void SimulatedTable::save_balance(const std::vector<long long>& values) {
  record("save_balance", RunRecords::series_shown(values));
  records_.save_spins(values);
}

void SimulatedTable::save_balance(const std::vector<double>& values) {
  record("save_balance", RunRecords::series_shown(values));
  records_.save_balances(values);
}

void SimulatedTable::save_data(const RunRecord& record_values) {
  // Built before anything is logged or saved, so a record that row_of rejects leaves no trace, and
  // the log and the records share the same row.
  const std::string row = records_.row_of(record_values);
  record("save_data", row);
  records_.save_data(record_values, row);
}

void SimulatedTable::send_email(const RunReport& report, std::string_view from_addr) {
  const std::string text = records_.email_of(report, from_addr);
  // Only the outcome and sender are logged; the full text goes to the records.
  record("send_email", report.outcome + ", from " + std::string(from_addr));
  records_.send_email(text);
}

double SimulatedTable::balance() {
  // Brings in the payouts of spins already passed, which the layout's balance would otherwise
  // lack.
  cycle_.settle_passed_spins();
  return from_cents(layout_.balance_cents());
}

bool SimulatedTable::betting_open() { return cycle_.phase().open; }

double SimulatedTable::on_street(int street_number) {
  check_street_number(street_number, "on_street");
  cycle_.settle_passed_spins();
  return from_cents(layout_.on_table().streets[static_cast<std::size_t>(street_number - 1)]);
}

double SimulatedTable::on_black() {
  cycle_.settle_passed_spins();
  return from_cents(layout_.on_table().black);
}

}  // namespace orvanta::simhost
