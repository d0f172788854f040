// orvanta live: one live run on the embedded host's simulated table, on a
// virtual clock (or, with --real-time, the machine's), with the records, the
// report e-mail and the statistics chart written to an output folder, and,
// with --report, one page that shows the whole run.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
#include <memory>
#include <new>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "base/number_text.h"
#include "cli/amount_format.h"
#include "cli/amounts.h"
#include "cli/ceiling_figures.h"
#include "cli/commands.h"
#include "cli/goal_notice.h"
#include "cli/json_answer.h"
#include "cli/live_options.h"
#include "cli/live_rule_options.h"
#include "cli/notices.h"
#include "cli/odds_command.h"
#include "cli/output_options.h"
#include "cli/pictures/run_report.h"
#include "cli/run_stop.h"
#include "cli/table_choice.h"
#include "cli/wheel_options.h"
#include "cli/whole_number.h"
#include "parallel/thread_pool.h"
#include "platform/regular_file.h"
#include "platform/system_clock.h"
#include "platform/system_env.h"
#include "simhost/catalogue.h"
#include "simhost/chance_now.h"
#include "simhost/embedded_host.h"
#include "simhost/host_time.h"
#include "simhost/run_records.h"
#include "simhost/simulated_table.h"
#include "simhost/svg_live_graph.h"
#include "strategy/estimation/live_chance.h"
#include "strategy/estimation/live_odds.h"
#include "strategy/live/live_run.h"
#include "strategy/rules/bet_sizing.h"
#include "strategy/rules/live_money.h"
#include "strategy/rules/mail_address.h"
#include "strategy/rules/money.h"
#include "strategy/settings/settings_file.h"
#include "strategy/settings/settings_reader.h"
#include "strategy/settings/settings_value.h"
#include "wheel/wheel.h"

namespace orvanta::cli {

namespace {

// Refuses, before anything starts, a settings file that a run on the
// virtual clock would wait for for ever: nobody writes it while the clock
// stands still. That is a missing or empty file, or one whose document is
// null; one that cannot be read fails here as the run would.
void check_settings_file_has_content() {
  const auto file = settings_file_path(system_env());
  std::error_code error;
  const auto size = std::filesystem::file_size(file, error);
  if (error || size == 0) {
    throw std::invalid_argument("the settings file " + file.string() +
                                " is missing or empty; on the virtual clock the run would wait "
                                "for it for ever (--real-time waits for the host to write it)");
  }
  if (read_data_from_file(system_env(), file).is_null()) {
    throw std::invalid_argument("the settings file " + file.string() +
                                " holds only null, which means no settings yet; on the virtual "
                                "clock the run would wait for them for ever (--real-time waits "
                                "for the host to write them)");
  }
}

// The settings file as messages name it: UTF-8 on every platform.
std::string shown_file(const std::filesystem::path& file) {
  const std::u8string text = file.u8string();
  return std::string(text.begin(), text.end());
}

// A value of the settings file for a message: its JSON text, cut short
// when it is long.
std::string shown_value(const SettingsValue& value) {
  constexpr std::size_t kShown = 40;
  std::string text = to_json_text(value);
  if (text.size() > kShown) {
    text = text.substr(0, kShown) + "... (" + std::to_string(text.size()) + " characters)";
  }
  return text;
}

// Refuses, with std::invalid_argument naming `file`, the key and its value,
// settings of the settings file that the run would play but that its
// options refuse: what the read-in cannot convert, then a "pause" or (with
// pauses) a "mins" that --pause or --pause-time refuses, a "prog" that
// --prog refuses and an "option_menu_mode" that is not a mode.
void check_settings_values(const SettingsValue& data, const std::string& file) {
  RunSettings settings;
  try {
    settings = normalise_settings(data, file);
  } catch (const std::exception& refused) {
    // Its message names the file and the key, but for a document that is
    // no object.
    const std::string message = refused.what();
    throw std::invalid_argument(message.rfind(file, 0) == 0 ? message : file + ": " + message);
  }
  const auto [pause, mins, prog, mode] = process_pause_mins(data);
  const auto check = [&](const char* key, const SettingsValue& value, long long number,
                         const char* option, const CLI::Validator& rule) {
    std::string text = std::to_string(number);
    const std::string fault = rule(text);
    if (fault.empty()) return;
    throw std::invalid_argument(file + ": \"" + key + "\" " + shown_value(value) +
                                " is refused as " + option + " refuses it: " + fault);
  };
  check("pause", pause, settings.pause, "--pause", whole_count());
  if (settings.pause != 0) check("mins", mins, settings.pause_time, "--pause-time", whole_count());
  check("prog", prog, settings.prog, "--prog", prog_number());
  if (settings.option != kAgressive && settings.option != kConservative &&
      settings.option != kAggressiveInEnglish) {
    throw std::invalid_argument(file + ": \"option_menu_mode\" " + shown_value(mode) +
                                " is refused as --mode refuses it: not a mode of the strategy, " +
                                std::string(kAgressive) + " or " + std::string(kConservative));
  }
}

// Refuses, as a usage error of `option` (--settings-file or --number), the
// settings of a settings file with content that check_settings_values
// refuses, before the run reads and empties it. A file that is missing,
// holds no settings yet, or cannot be read or parsed is the run's to refuse
// (as it reads it, before it empties it) or to wait for.
void check_settings_file(Env& env, const char* option) {
  std::filesystem::path file;
  SettingsValue data;
  try {
    file = settings_file_path(env);
    data = read_data_from_file(env, file);
  } catch (const std::exception&) {
    return;
  }
  if (data.is_null()) return;
  try {
    check_settings_values(data, shown_file(file));
  } catch (const std::invalid_argument& refused) {
    throw CLI::ValidationError(
        option, std::string(refused.what()) + "; the settings file is left as it was");
  }
}

// The environment of a run whose settings come from the settings file: the
// settings read from it are checked as check_settings_values does before
// the read-in empties it, also those that the host writes while the run
// waits on the machine's clock.
class SettingsCheckingEnv final : public EnvWrapper {
 public:
  explicit SettingsCheckingEnv(Env& env) : EnvWrapper(env) {}

  std::string read_text(const std::filesystem::path& file) override {
    std::string text = EnvWrapper::read_text(file);
    if (file == settings_file_path(target())) {
      text = with_mode_as_spelled(text);
      const SettingsValue data = read_settings_document(text, shown_file(file));
      if (!data.is_null()) check_settings_values(data, shown_file(file));
    }
    return text;
  }
};

// Makes the output folder and proves that files can be written in it, so
// that a run that could not keep its records does not start.
void check_output_folder(const std::filesystem::path& out) {
  std::error_code error;
  std::filesystem::create_directories(out, error);
  if (error || !std::filesystem::is_directory(out)) {
    throw std::runtime_error("--out " + out.string() + ": cannot make the folder" +
                             (error ? ": " + error.message() : ""));
  }
  // A name of its own, so that runs started at once on one folder do not
  // remove each other's probe.
  std::random_device random;
  const auto probe =
      out / (".orvanta-write-check-" + std::to_string(random()) + "-" + std::to_string(random()));
  {
    std::ofstream file(probe, std::ios::binary);
    file << "x";
    file.close();
    if (!file) {
      std::filesystem::remove(probe, error);
      throw std::runtime_error("--out " + out.string() + ": cannot write in the folder");
    }
  }
  std::filesystem::remove(probe, error);
}

// --to-addr: one mailbox, checked as the command line is read, before any
// work (the e-mail writer would refuse it only at the run's end).
const CLI::Validator kOneAddress(
    [](std::string& text) -> std::string {
      const std::string fault = mail_address_fault(text);
      if (fault.empty()) return {};
      return "\"" + shown_text(text) + "\" is not one e-mail address: " + fault;
    },
    "", "ONE ADDRESS");

// What the command calls the files of the records.
const char* file_word(simhost::RecordFile::Kind kind) {
  switch (kind) {
    case simhost::RecordFile::Kind::kRuns:
      return "record";
    case simhost::RecordFile::Kind::kRounds:
      return "rounds";
    case simhost::RecordFile::Kind::kBalances:
      return "balances";
    case simhost::RecordFile::Kind::kEmail:
      break;
  }
  return "e-mail";
}

// The inputs of the run for its JSON answer.
Json live_inputs(const LiveOptions& options) {
  Json inputs = options.amounts.to_json();
  options.choice.add_json(inputs);
  if (options.settings_file) {
    inputs["settings_file"] = true;
  } else {
    inputs["pause"] = options.pause;
    inputs["pause_time"] = options.pause_time;
    inputs["prog"] = *options.prog;
    inputs["mode"] = options.mode;
  }
  inputs["live_stats"] = options.live_stats;
  inputs["real_time"] = options.real_time;
  inputs["answers_at_once"] = options.answers_at_once;
  inputs["light"] = options.light;
  inputs["chance_max_states"] = options.chance_max_states;
  inputs["to_addr"] = options.to_addr;
  inputs["out"] = options.out;
  if (!options.repeat.empty()) inputs["repeat"] = options.repeat;
  if (!options.wheel.spins.empty()) inputs["spins"] = options.wheel.spins;
  return inputs;
}

// The report's bound on the exact odds: a run whose chain is larger is
// told in the report as not worked out, rather than held up.
constexpr std::uint64_t kReportMaxStates = 2'000'000;

// The Date of an e-mail: the machine's time, in UTC.
std::string mail_date_now() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  const std::tm* utc = std::gmtime(&now);
  if (utc == nullptr) return simhost::mail_date({1970, 1, 1}, 0);
  return simhost::mail_date({utc->tm_year + 1900, utc->tm_mon + 1, utc->tm_mday},
                            utc->tm_hour * 3600LL + utc->tm_min * 60LL + utc->tm_sec);
}

// The live rule of a run with these settings on the chosen table.
LiveMoneyRule rule_of_run(const LiveOptions& options, const RunSettings& number) {
  LiveRuleOptions rule_options;
  rule_options.prog = number.prog;
  rule_options.mode = number.option;
  rule_options.choice = options.choice;
  return chosen_live_rule(rule_options, options.amounts, options.amounts.base_unit);
}

// What the report shows of the run's chance at its start: the exact odds
// of the live rule for its settings and table, or why there are none.
void add_odds(const LiveOptions& options, const std::optional<RunSettings>& number,
              RunReportPage& page) {
  if (!number) {
    page.odds_refusal = "the settings came from the settings file, which the run emptied";
    return;
  }
  try {
    const LiveOdds odds = live_odds(rule_of_run(options, *number), kReportMaxStates);
    page.odds = {{"Won", format_percent(odds.won) + " %"},
                 {"Lost", format_percent(odds.lost) + " %"},
                 {"Tied", format_percent(odds.tied) + " %"},
                 {"Table Limit", format_percent(odds.table_limit) + " %"},
                 {"expected final balance",
                  report_amount(odds.expected_final_balance, options.choice.currency)},
                 {"expected rounds", base::fixed_text(odds.expected_rounds, 2)},
                 {"largest stake", report_amount(odds.largest_stake, options.choice.currency)}};
  } catch (const std::bad_alloc&) {
    page.odds_refusal = out_of_memory_text("the chain of its exact odds");
  } catch (const std::exception& refusal) {
    // The run itself is done; its report says why its odds are missing.
    page.odds_refusal = refusal.what();
  }
}

// What the report shows beside the run's chance at its start: the ceilings
// on the same amounts and table, and the fair bound.
void add_ceilings(const LiveOptions& options, RunReportPage& page) {
  parallel::ThreadPool pool;
  const CeilingFigures figures = ceiling_figures(
      {options.amounts.base_unit, options.amounts.initial_balance, options.amounts.goal,
       options.amounts.max_loss, catalogue_street_limit(options.choice)},
      kReportMaxStates, pool);
  page.ceilings = {
      {"any staking of these ten streets", ten_streets_text(figures.ten_streets, false)},
      {"any staking of any one bet", any_bet_text(figures.any_bet, false)},
      {"a fair game", format_percent(figures.fair_bound) + " %"}};
}

// The chance of the goal of the live rule's states, worked out at the start.
class LiveGoalChance final : public simhost::GoalChance {
 public:
  LiveGoalChance(const LiveMoneyRule& rule, std::uint64_t max_states)
      : chance_(rule, LiveOddsOptions{max_states, {}}) {}
  double at_start() const override { return chance_.at_start(); }
  double chance(const LiveMoney& money) override { return chance_.chance(money); }

 private:
  LiveChance chance_;
};

// The chance of the goal now of the run on the chosen table, or why there
// is none, told once on stderr.
std::unique_ptr<simhost::ChanceNow> chance_now_of_run(const LiveOptions& options,
                                                      const std::optional<RunSettings>& number) {
  const auto tell = [](const std::string& why) {
    std::cerr << "orvanta: the chance of the goal now is not computed: " << why << '\n';
  };
  if (!number) {
    return std::make_unique<simhost::ChanceNow>("the settings come from the settings file", tell);
  }
  try {
    // Amounts that the run itself refuses are told by the run alone.
    check_live_amounts(options.amounts.base_unit, options.amounts.initial_balance,
                       options.amounts.goal, options.amounts.max_loss);
    check_live_prog(number->prog);
  } catch (const std::invalid_argument& refused) {
    return std::make_unique<simhost::ChanceNow>(refused.what());
  }
  try {
    const LiveMoneyRule rule = rule_of_run(options, *number);
    return std::make_unique<simhost::ChanceNow>(
        rule, std::make_unique<LiveGoalChance>(rule, options.chance_max_states), tell);
  } catch (const std::length_error& too_large) {
    return std::make_unique<simhost::ChanceNow>(too_large.what(), tell);
  } catch (const std::invalid_argument& refused) {
    return std::make_unique<simhost::ChanceNow>(refused.what(), tell);
  } catch (const std::bad_alloc&) {
    // The chain's memory is given back as it unwinds: the run has it.
    return std::make_unique<simhost::ChanceNow>(
        out_of_memory_text("its chain (--chance-max-states " +
                           std::to_string(options.chance_max_states) + ")"),
        tell);
  }
}

// The outcomes of a run that did not reach its end, as runs.csv has them.
constexpr char kInterrupted[] = "Interrupted";  // stopped by a signal
constexpr char kFailed[] = "Failed";            // stopped by an error

// The run's money as the table settles it, on the live money rule of its
// settings, so that its end can be told in words with the next stake: the
// same path the run itself takes. Empty when the settings came from the
// settings file.
class EndTracker {
 public:
  EndTracker(const LiveOptions& options, const std::optional<RunSettings>& number) {
    if (!number) return;
    const Amounts& amounts = options.amounts;
    rule_ = live_money_rule(amounts.base_unit, number->prog, number->option == kConservative,
                            amounts.initial_balance, amounts.goal, amounts.max_loss,
                            catalogue_street_limit(options.choice));
    money_ = live_money_start(*rule_);
  }

  void settle(const simhost::SpinOutcome& spin) {
    if (!rule_ || spin.staked == 0) return;
    LiveMoney debited = money_;
    debited.balance = live_debit(money_.balance, spin.staked);
    money_ = spin.returned > 0 ? live_won_round(*rule_, debited, spin.staked).money
                               : live_lost_round(*rule_, debited);
  }

  // Why a run with `outcome` and `balance` ended, with its figures in
  // `currency`; a shorter sentence when the rule is not known or the
  // money seen differs from the record's.
  std::string reason(const std::string& outcome, double balance, long long rounds,
                     const std::string& currency) const {
    const auto money = [&](double value) { return report_amount(value, currency); };
    if (outcome == kInterrupted) return outcome + ": the run was stopped by a signal";
    if (outcome == kFailed) return outcome + ": the run was stopped by an error";
    if (!rule_ || money_.balance != balance) return outcome + ": the run ended";
    const LiveMoneyRule& rule = *rule_;
    const double stake = round2(money_.bet_amount);
    const double floor = rule.initial_balance - rule.max_loss;
    const double per_street = round2(money_.bet_amount / 10);
    const std::string floor_passed =
        "the next stake " + money(stake) + " would pass the floor of " + money(floor) +
        " (the loss limit " + money(rule.max_loss) + " below the start)";
    const std::string limit_passed = "the next stake per street " + money(per_street) +
                                     " would pass the table's limit of " + money(rule.max_street) +
                                     " per street";
    const bool below_floor = balance < floor + stake;
    if (outcome == kWon) {
      return outcome + ": the balance " + money(balance) + " reached the goal of " +
             money(rule.initial_balance + rule.goal) + " (the start " +
             money(rule.initial_balance) + " and the goal " + money(rule.goal) + ")";
    }
    if (outcome == kLost) return outcome + ": " + floor_passed;
    if (outcome == kTied) {
      return outcome + ": the run ended at its start balance of " + money(balance) +
             (rounds == 0 ? ", without a round" : ", neither up nor down") + "; " +
             (below_floor ? floor_passed : limit_passed);
    }
    if (outcome == kTableLimit) {
      return outcome + ": " + limit_passed + "; the run ended at " + money(balance) +
             ", above the floor of " + money(floor);
    }
    return outcome + ": the run ended";
  }

 private:
  std::optional<LiveMoneyRule> rule_;
  LiveMoney money_{};
};

// The table as the run sees it, with each pause told on stderr as a line
// of the run's log: in a live run the table's chips are asked for only as
// a pause begins.
class PauseLog final : public TableServicesWrapper {
 public:
  PauseLog(TableServices& table, const LiveOptions& options,
           const std::optional<RunSettings>& number, const long long& rounds_shown)
      : TableServicesWrapper(table),
        options_(options),
        number_(number),
        rounds_shown_(rounds_shown) {}

  std::vector<double> get_base_units() override {
    std::cerr << "pause after round " << rounds_shown_;
    if (!number_) {
      std::cerr << ": as long as the settings file says";
    } else if (options_.live_stats) {
      std::cerr << ": " << number_->pause_time * 60 << " s";
    } else {
      std::cerr << ": 0 s (a pause is counted down only in the live statistics, --live-stats)";
    }
    std::cerr << std::endl;
    return TableServicesWrapper::get_base_units();
  }

 private:
  const LiveOptions& options_;
  const std::optional<RunSettings>& number_;
  const long long& rounds_shown_;
};

// Finishes the files of a run that stopped before its end: its rounds are
// in rounds.csv already, row by row; runs.csv gets its record with
// `outcome`, the table's balance and the time it lasted. Nothing when the
// run's record was saved already (a later step failed). A failure here is
// told, and the run's own error goes on.
void finish_unfinished_run(const LiveOptions& options, simhost::SimulatedTable& table, Clock& clock,
                           double start, const char* outcome) {
  if (!table.records().empty()) return;
  try {
    const LocalDate today = clock.today();
    char date[16];
    std::snprintf(date, sizeof date, "%02d/%02d/%04d", today.day, today.month, today.year);
    const double seconds = std::max(0.0, clock.now() - start);
    table.save_data(RunRecord{date, options.amounts.base_unit,
                              round2(options.amounts.initial_balance), round2(options.amounts.goal),
                              table.balance(), outcome,
                              table.format_time(static_cast<long long>(seconds))});
  } catch (const std::exception& error) {
    std::cerr << "orvanta: the record of the run that stopped could not be written: "
              << error.what() << '\n';
  }
}

// Ends the command as stopped by `stopped_by`, the signal that stopped the
// run, or by a stop asked for after the run's end (its files are whole
// then); nothing when neither.
void end_as_stopped(int stopped_by) {
  const int signal = stopped_by != 0 ? stopped_by : StopSignals::asked();
  if (signal == 0) return;
  std::cout.flush();
  if (stopped_by == 0) {
    std::cerr << "orvanta: " << signal_name(signal) << " came after the run's end; its files are "
              << "complete\n";
  }
  throw CommandExit{128 + signal};
}

// The run's settings as numbers, or none when the settings file gives them
// (which, on the virtual clock, must hold some already).
std::optional<RunSettings> run_settings(const LiveOptions& options) {
  if (options.settings_file) {
    if (!options.real_time) check_settings_file_has_content();
    return std::nullopt;
  }
  return RunSettings{options.pause, options.pause_time, *options.prog, options.mode};
}

// What would make the run stop before its first round, refused before any
// file: an unknown table (before the folder is made), a sender address
// that is not one mailbox (the run would refuse it only after its records
// were opened), an output folder that cannot be written.
void check_before_start(const LiveOptions& options) {
  simhost::Catalogue::builtin().get_base_units(options.choice.casino, options.choice.table,
                                               options.choice.currency);
  support_address(system_env());
  check_output_folder(options.out);
}

// The embedded host of the run, on the virtual clock or the machine's, its
// clock and host time wrapped so that a signal stops the run at its next
// wait. The rounds are the run's progress: notices on stderr, flushed line
// by line for a run on the real clock watched as it goes; `rounds_shown`
// counts them. Each round tells the chance of the goal now, where known,
// which `chance` follows as the records ask it. A records folder that
// another process holds locked is waited for, as said on stderr, on
// `lock_clock`: the machine's, whose sleeps a signal ends.
simhost::EmbeddedHostOptions host_options(const LiveOptions& options,
                                          const std::optional<RunSettings>& number,
                                          std::optional<std::uint64_t> seed,
                                          long long& rounds_shown, EndTracker& end,
                                          simhost::ChanceNow& chance, Clock& lock_clock) {
  simhost::EmbeddedHostOptions host;
  simhost::SimulatedTableOptions& table = host.table;
  table.records_lock_wait.clock = &lock_clock;
  table.records_lock_wait.tell = [](const std::string& what) {
    std::cerr << "orvanta: " << what << std::endl;
  };
  table.casino = options.choice.casino;
  table.table = options.choice.table;
  table.currency = options.choice.currency;
  table.to_addr = options.to_addr;
  table.balance = options.amounts.initial_balance;
  table.out_dir = options.out;
  table.light = simhost::light_for_first(options.light);
  table.keep_saved_series = false;  // written to balances.csv as they come
  table.mail_date = mail_date_now;
  simhost::RecordedSettings& settings = table.settings;
  if (seed) settings.seed = std::to_string(*seed);
  if (number) {
    settings.prog = std::to_string(number->prog);
    settings.mode = number->option;
    settings.pause = std::to_string(number->pause);
    settings.pause_time = std::to_string(number->pause_time);
  }
  settings.max_loss = base::amount_text(options.amounts.max_loss);
  settings.live_stats = options.live_stats ? "yes" : "no";
  settings.light = std::to_string(options.light);
  settings.clock = options.real_time ? "real" : "virtual";
  if (options.answers_at_once) table = simhost::answering_at_once(table, seed.value_or(0));
  const bool full = options.output.full_precision;
  table.chance_now = [&chance](const simhost::RoundRow& row, double returned) {
    return chance.settle(row.stake, returned, row.balance);
  };
  table.on_spin = [&rounds_shown, &end, &chance, full](const simhost::SpinOutcome& spin) {
    end.settle(spin);
    if (spin.staked == 0) return;  // a spin that the run watched without a bet
    std::cerr << "round " << ++rounds_shown << ": result " << spin.result << ", "
              << (spin.returned > 0 ? "won" : "lost") << ", stake "
              << format_amount(spin.staked, full) << ", balance "
              << format_amount(spin.balance, full);
    if (const auto now = chance.latest()) {
      std::cerr << ", chance now " << format_percentage(*now, full) << " %";
    }
    std::cerr << std::endl;
  };
  host.chance_now = chance.curve();
  if (options.real_time) host.real_clock = &system_clock();
  host.today = system_clock().today();
  host.chart_lines = simhost::chart_lines_for_run(options.amounts.initial_balance,
                                                  options.amounts.goal, options.amounts.max_loss);
  // On the machine's clock a long wait is slept in pieces, checked between.
  host.wrap_clock = [real_time = options.real_time](Clock& clock) {
    return std::make_unique<StoppableClock>(clock, real_time);
  };
  host.wrap_host_time = [](simhost::HostTime& time) {
    return std::make_unique<StoppableHostTime>(time);
  };
  return host;
}

// Plays the run to its end. Returns the signal that stopped it once its
// record is written, else 0; a run stopped before its record could be
// written ends the command, and an error is thrown on once the run's
// files are finished.
int play_run(const LiveOptions& options, const std::optional<RunSettings>& number,
             simhost::EmbeddedHost& host, const long long& rounds_shown) {
  simhost::SimulatedTable& table = host.table();
  Clock& clock = host.clock();
  const LiveServices host_services = host.services();
  PauseLog pause_log(host_services.table, options, number, rounds_shown);
  LiveServices services{pause_log, host_services.graphs, host_services.pointer, host_services.clock,
                        host_services.env};
  const double start = clock.now();
  try {
    Orvanta_Strategy(services, options.choice.casino, options.choice.table,
                     options.amounts.base_unit, options.amounts.initial_balance,
                     options.amounts.goal, options.amounts.max_loss, number, options.live_stats);
  } catch (const RunStopped& stop) {
    std::cout.flush();
    finish_unfinished_run(options, table, clock, start, kInterrupted);
    std::cerr << "orvanta: " << stop.what() << "; the " << table.run_records().round_count()
              << " rounds played and the record of run " << table.run_records().run_id() << " ("
              << kInterrupted << ") are in " << options.out << '\n';
    // With its record written, the stopped run answers as a finished one
    // does, its outcome kInterrupted.
    if (table.records().empty()) throw CommandExit{128 + stop.signal()};
    return stop.signal();
  } catch (const std::exception& error) {
    finish_unfinished_run(options, table, clock, start, kFailed);
    throw;
  }
  return 0;
}

// The clicks the table refused, on stderr.
void tell_refusals(const simhost::SimulatedTable& table, bool full) {
  const long long earlier = table.log().refusals_let_go();
  if (earlier > 0) std::cerr << "orvanta: the table refused " << earlier << " earlier clicks\n";
  for (const auto& refusal : table.log().refusals()) {
    std::cerr << "orvanta: at " << format_amount(refusal.time, full) << " s the table refused "
              << refusal.operation << ": " << refusal.reason << '\n';
  }
}

// What the answer tells of a run that has its record.
struct RunAnswer {
  const simhost::RunRecords& records;
  const RunRecord& record;
  std::string duration;
  long long rounds;
};

RunAnswer run_answer(const simhost::SimulatedTable& table, int stopped_by) {
  const simhost::RunRecords& records = table.run_records();
  if (records.records().empty()) throw std::logic_error("the run ended without its record");
  const RunRecord& record = records.records().back();
  // A stopped run saved no series of spins: its rounds are those the table
  // settled.
  return {records, record, simhost::duration_of(record.total_time, "the run's record").text(),
          stopped_by != 0 ? records.round_count() : records.rounds_saved()};
}

// The answer as one JSON object.
void print_json_answer(const LiveOptions& options, std::optional<std::uint64_t> seed,
                       simhost::EmbeddedHost& host, const RunAnswer& answer,
                       const std::string& end_reason, const simhost::ChanceNow& chance) {
  Json files = Json::array();
  for (const auto& file : answer.records.record_files()) {
    files.push_back({{"kind", file_word(file.kind)}, {"path", file.path.string()}});
  }
  for (const auto& window : host.graphs().windows()) {
    if (!window->file.empty())
      files.push_back({{"kind", "chart"}, {"path", window->file.string()}});
  }
  const auto percent = [](const std::optional<double>& value) -> Json {
    if (!value) return nullptr;
    return json_number(*value);
  };
  Json json = {{"version", 1},
               {"command", "live"},
               {"inputs", live_inputs(options)},
               {"seed", WheelOptions::seed_json(seed)},
               {"answer", answer.record.outcome},
               {"final_balance", json_number(answer.record.balance)},
               {"profit", json_number(answer.record.balance - answer.record.initial_balance)},
               {"end_reason", end_reason},
               {"table_balance", json_number(host.table().balance())},
               {"rounds", answer.rounds},
               {"duration", answer.duration},
               {"virtual_clock", !options.real_time},
               {"files", files},
               {"chance_at_start", percent(chance.at_start())},
               {"chance_at_end", percent(chance.latest())}};
  if (!chance.not_computed().empty()) json["chance_not_computed"] = chance.not_computed();
  print_json(json);
}

// The answer in lines: the final balance, the rounds and the files.
void print_plain_answer(const LiveOptions& options, simhost::EmbeddedHost& host,
                        const RunAnswer& answer, const std::string& end_reason) {
  const bool full = options.output.full_precision;
  std::cout << end_reason << '\n';
  std::cout << "final balance " << format_amount(answer.record.balance, full) << " (the table's "
            << format_amount(host.table().balance(), full) << ")\n";
  std::cout << "rounds " << answer.rounds << ", " << (options.real_time ? "" : "virtual ")
            << "duration " << answer.duration << '\n';
  for (const auto& file : answer.records.record_files()) {
    std::cout << file_word(file.kind) << ": " << file.path.string() << '\n';
  }
  for (const auto& window : host.graphs().windows()) {
    if (!window->file.empty()) std::cout << "chart: " << window->file.string() << '\n';
  }
}

// The settings and seed the report shows.
std::vector<ReportEntry> report_settings(const LiveOptions& options,
                                         const std::optional<RunSettings>& number,
                                         const simhost::SimulatedTable& table) {
  const std::string& seed = table.options().settings.seed;
  constexpr char kFromFile[] = "from the settings file";
  const auto money = [&](double value) { return report_amount(value, options.choice.currency); };
  return {{"run id", table.run_records().run_id()},
          {"seed", seed.empty() ? "none: the spins were given" : seed},
          {"casino", options.choice.casino},
          {"table", options.choice.table},
          {"currency", options.choice.currency},
          {"base unit", money(options.amounts.base_unit)},
          {"initial balance", money(options.amounts.initial_balance)},
          {"goal", money(options.amounts.goal)},
          {"loss limit", money(options.amounts.max_loss)},
          {"prog", number ? std::to_string(number->prog) : kFromFile},
          {"mode", number ? number->option : kFromFile},
          {"pause", number ? std::to_string(number->pause) : kFromFile},
          {"pause time (minutes)", number ? std::to_string(number->pause_time) : kFromFile},
          {"live statistics", options.live_stats ? "yes" : "no"},
          {"clock", options.real_time ? "real" : "virtual"}};
}

// Writes the run's report page and names it. Under the run's id, made new:
// report-N.html, or report-N-2.html when a file of that name was left there.
void write_report(const LiveOptions& options, const std::optional<RunSettings>& number,
                  simhost::EmbeddedHost& host, const std::string& end_reason,
                  const simhost::ChanceNow& chance) {
  const simhost::RunRecords& records = host.table().run_records();
  RunReportPage page;
  page.end_reason = end_reason;
  page.max_loss = options.amounts.max_loss;
  page.virtual_clock = !options.real_time;
  page.settings = report_settings(options, number, host.table());
  add_odds(options, number, page);
  add_ceilings(options, page);
  page.chance_now_refusal = chance.not_computed();
  const auto& windows = host.graphs().windows();
  if (!windows.empty()) page.chart_svg = windows.back()->svg;
  const std::filesystem::path out_dir(options.out);
  const std::string stem = "report-" + records.run_id();
  const std::string html = run_report_html(records, page);
  std::filesystem::path file = out_dir / (stem + ".html");
  if (auto created = platform::RegularFile::create_new(file)) {
    created->write(html);
  } else {
    auto numbered = platform::create_first_free(out_dir, stem + "-", ".html", 2);
    numbered.file.write(html);
    file = numbered.path;
  }
  std::cout << "report: " << file.string() << '\n';
}

// The run's answer: its outcome last on standard output, after the final
// balance, the rounds and the files; or all of it as one JSON object.
void play(const LiveOptions& options, SpinSource& wheel, std::optional<std::uint64_t> seed) {
  const std::optional<RunSettings> number = run_settings(options);
  check_before_start(options);
  // From here a signal stops the run at its next wait, and the run's files
  // are finished.
  const StopSignals stop_signals;
  long long rounds_shown = 0;
  EndTracker end(options, number);
  const std::unique_ptr<simhost::ChanceNow> chance = chance_now_of_run(options, number);
  SettingsCheckingEnv env(system_env());
  StoppableClock lock_clock(system_clock(), true);
  std::optional<simhost::EmbeddedHost> made;
  try {
    made.emplace(simhost::Catalogue::builtin(), wheel, env,
                 host_options(options, number, seed, rounds_shown, end, *chance, lock_clock));
  } catch (const RunStopped& stop) {
    // Stopped while the records folder's lock was waited for.
    std::cerr << "orvanta: " << stop.what() << " before the run started; nothing of it was written"
              << std::endl;
    throw CommandExit{128 + stop.signal()};
  }
  simhost::EmbeddedHost& host = *made;
  for (const auto& repair : host.table().run_records().repairs())
    std::cerr << "orvanta: " << repair << '\n';
  notice_goal_met(options.amounts.goal);
  const int stopped_by = play_run(options, number, host, rounds_shown);
  tell_refusals(host.table(), options.output.full_precision);
  const RunAnswer answer = run_answer(host.table(), stopped_by);
  const std::string end_reason = end.reason(answer.record.outcome, answer.record.balance,
                                            answer.rounds, options.choice.currency);
  if (options.output.json) {
    print_json_answer(options, seed, host, answer, end_reason, *chance);
  } else {
    print_plain_answer(options, host, answer, end_reason);
    if (options.report) write_report(options, number, host, end_reason, *chance);
    std::cout << answer.record.outcome << '\n';
  }
  end_as_stopped(stopped_by);
}

// The options that a recorded run's row gives when --repeat repeats it.
constexpr const char* kRepeatedOptions[] = {"--seed",          "--casino",    "--table",
                                            "--currency",      "--base-unit", "--initial-balance",
                                            "--goal",          "--max-loss",  "--prog",
                                            "--mode",          "--pause",     "--pause-time",
                                            "--live-stats",    "--light",     "--real-time",
                                            "--settings-file", "--number"};
// The options a run needs unless --repeat gives them.
constexpr const char* kNeededOptions[] = {"--base-unit", "--initial-balance", "--goal",
                                          "--max-loss"};

// The runs.csv and run id that --repeat names: FILE:ID, or ID of the
// runs.csv in `out`.
std::pair<std::filesystem::path, std::string> repeat_target(const std::string& repeat,
                                                            const std::string& out) {
  const auto colon = repeat.rfind(':');
  if (colon == std::string::npos) return {std::filesystem::path(out) / simhost::kRunsFile, repeat};
  return {std::filesystem::path(repeat.substr(0, colon)), repeat.substr(colon + 1)};
}

}  // namespace

void apply_repeat(LiveOptions& options) {
  const auto [file, run_id] = repeat_target(options.repeat, options.out);
  if (run_id.empty() || run_id.find_first_not_of("0123456789") != std::string::npos) {
    throw std::invalid_argument("--repeat " + options.repeat +
                                ": name a run as FILE:ID or as the ID of a run in --out");
  }
  const auto fields = simhost::read_run_row(file, run_id);
  const std::string run = "run " + run_id + " of " + file.string();
  const auto has = [&](const char* name) {
    return std::any_of(fields.begin(), fields.end(),
                       [name](const auto& column) { return column.first == name; });
  };
  if (!has("max_loss")) {
    throw std::invalid_argument(run +
                                " was recorded by an older build, without its loss limit, pause "
                                "and pause time; it cannot be repeated from its record");
  }
  const auto field = [&](const char* name) -> std::string {
    for (const auto& [column, value] : fields) {
      if (column == name) return value;
    }
    throw std::logic_error(run + " has no column " + name);
  };
  const auto wrong = [&](const char* name, const std::string& why) {
    return std::invalid_argument(run + ": its " + name + " \"" + field(name) + "\" " + why);
  };
  const auto amount = [&](const char* name) {
    std::string text = field(name);
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (text.empty() || end != text.c_str() + text.size() || !kAmount(text).empty()) {
      throw wrong(name, "is no amount");
    }
    return value;
  };
  const auto whole = [&](const char* name, const CLI::Validator& check) {
    std::string text = field(name);
    if (text.empty() || !check(text).empty()) throw wrong(name, check(text));
    return std::stoll(text);
  };
  if (field("prog").empty()) {
    throw std::invalid_argument(run +
                                " took its settings from the settings file, which it "
                                "emptied; they are not in its record, so it cannot be repeated");
  }
  const std::string seed = field("seed");
  if (seed.empty() && options.wheel.spins.empty()) {
    throw std::invalid_argument(run +
                                " played given pockets, which its record does not hold; "
                                "give them again with --spins");
  }
  if (!seed.empty() && !options.wheel.spins.empty()) {
    throw std::invalid_argument(run + " drew its pockets from the seed " + seed +
                                "; --spins would play others");
  }
  if (!seed.empty()) {
    std::string text = seed;
    const CLI::Validator check = whole_number(0, std::numeric_limits<std::uint64_t>::max());
    if (!check(text).empty()) throw wrong("seed", check(text));
    options.wheel.seed = std::stoull(seed);
  }
  options.choice.casino = field("casino");
  options.choice.table = field("table");
  options.choice.currency = field("currency");
  options.amounts.base_unit = amount("base_unit");
  options.amounts.initial_balance = amount("initial_balance");
  options.amounts.goal = amount("goal");
  options.amounts.max_loss = amount("max_loss");
  options.prog = whole("prog", prog_number());
  options.pause = whole("pause", whole_count());
  options.pause_time = whole("pause_time", whole_count());
  options.light = whole("light", whole_count());
  options.mode = field("mode");
  if (options.mode != kAgressive && options.mode != kConservative) {
    throw wrong("mode", "is not a mode of the strategy");
  }
  const std::string live_stats = field("live_stats");
  const std::string clock = field("clock");
  if (live_stats != "yes" && live_stats != "no") throw wrong("live_stats", "is not yes or no");
  if (clock != "virtual" && clock != "real") throw wrong("clock", "is not virtual or real");
  options.live_stats = live_stats == "yes";
  options.real_time = clock == "real";
  options.settings_file = false;
}

namespace {

// The settings of the run: from the settings file, or --pause,
// --pause-time, --prog and --mode, but not both.
void add_settings_options(CLI::App& command, const std::shared_ptr<LiveOptions>& options) {
  auto* settings_file = command.add_flag(
      "--settings-file", options->settings_file,
      "Read the settings from %APPDATA%/Drumlane_Roulette/form_data.txt (and empty it) instead "
      "of --pause, --pause-time, --prog and --mode");
  auto* number = command
                     .add_option_function<int>(
                         "--number", [options](int) { options->settings_file = true; },
                         "0, as the host passes it: the same as --settings-file")
                     ->check(CLI::Validator(whole_number(0, 0)).description("INT in [0 - 0]"))
                     ->excludes(settings_file);
  auto* pause =
      command.add_option("--pause", options->pause, "Pause after every N-th lost round; 0: never")
          ->capture_default_str()
          ->check(whole_count());
  auto* pause_time =
      command.add_option("--pause-time", options->pause_time, "Length of a pause in minutes")
          ->capture_default_str()
          ->check(whole_count());
  auto* prog = command
                   .add_option("--prog", options->prog,
                               "Progression factor: base units per street at level 2")
                   ->check(prog_number());
  auto* mode = command.add_option("--mode", options->mode, "Betting mode")
                   ->transform(mode_choice())
                   ->capture_default_str();
  for (auto* setting : {pause, pause_time, prog, mode}) {
    setting->excludes(settings_file)->excludes(number);
  }
}

}  // namespace

void add_live_command(CLI::App& app, Action& run) {
  auto* command = app.add_subcommand(
      "live",
      "Play one live run on the embedded host's simulated table: tells each round on standard "
      "error and prints the final balance, the records and, last, the outcome");
  auto options = std::make_shared<LiveOptions>();
  options->amounts.add_to(*command);
  // Given by --repeat otherwise, so asked for once the command line is read.
  for (const char* name : kNeededOptions) command->get_option(name)->required(false);
  options->choice.add_to(*command);
  add_settings_options(*command, options);
  options->wheel.add_to(*command);
  command->add_flag("--live-stats", options->live_stats,
                    "Show the live statistics: the balance chart goes to the output folder");
  command->add_flag("--report", options->report,
                    "Write the run's report, one HTML page, to the output folder");
  command->add_flag("--real-time", options->real_time,
                    "Wait for real instead of on the virtual clock");
  command->add_flag("--answers-at-once", options->answers_at_once,
                    "The table answers can_I_bet and bet_time_closed at once, as a host that "
                    "does not wait: betting phases and spins of random lengths from the seed, "
                    "one answer in twenty missed; the run waits and asks again");
  command
      ->add_option("--light", options->light,
                   "The table's is_light answers true to its first N questions")
      ->capture_default_str()
      ->check(whole_count());
  command
      ->add_option("--chance-max-states", options->chance_max_states,
                   "The most states that the chance of the goal now, worked out before the "
                   "first round, may have; a run with more goes on without it")
      ->capture_default_str()
      ->check(whole_number(1, std::numeric_limits<std::uint64_t>::max()));
  command
      ->add_option("--to-addr", options->to_addr,
                   "The user's e-mail address: one mailbox, local-part@domain or "
                   "Name <local-part@domain>, in UTF-8 as well (no list, no line break)")
      ->capture_default_str()
      ->check(kOneAddress);
  command
      ->add_option("--out", options->out,
                   std::string("Folder for ") + simhost::kRunsFile + ", " + simhost::kRoundsFile +
                       ", " + simhost::kBalancesFile + ", the e-mail, the chart and the report")
      ->capture_default_str();
  auto* repeat =
      command->add_option("--repeat", options->repeat,
                          "Repeat a recorded run, with the same rounds: FILE:ID names a run of "
                          "a runs.csv, ID one of the runs.csv in --out; the run is recorded anew "
                          "in --out under the next id");
  for (const char* name : kRepeatedOptions) repeat->excludes(name);
  options->output.add_to(*command);
  command->footer("\nThe first 13 pockets of --spins fill the table's history." +
                  command->get_footer());
  command->callback([options, &run, command] {
    if (!options->repeat.empty()) {
      try {
        apply_repeat(*options);
      } catch (const std::exception& error) {
        throw CLI::ValidationError("--repeat", error.what());
      }
      Amounts& amounts = options->amounts;
      check_amounts(*command, &amounts.base_unit, amounts.initial_balance, amounts.goal,
                    amounts.max_loss);
    } else {
      for (const char* name : kNeededOptions) {
        if (command->get_option(name)->count() == 0) throw CLI::RequiredError(name);
      }
    }
    options->amounts.check_balance_range();
    if (options->out.empty()) {
      throw CLI::ValidationError("--out", "the output folder must be named; it cannot be empty");
    }
    if (!options->settings_file && !options->prog) {
      throw CLI::RequiredError("--prog (or --number 0 or --settings-file)");
    }
    if (options->settings_file) {
      check_settings_file(system_env(), command->get_option("--number")->count() > 0
                                            ? "--number"
                                            : "--settings-file");
    }
    run = [options] {
      // A seed that --seed does not give is drawn (and told) first, so
      // that the run's answer can name it.
      LiveOptions chosen = *options;
      if (chosen.wheel.spins.empty() && !chosen.wheel.seed) {
        chosen.wheel.seed =
            chosen.wheel.with_source([](wheel::SeededWheel&) {}, [](wheel::ScriptedSpins&) {});
      }
      const std::optional<std::uint64_t> seed = chosen.wheel.seed;
      chosen.wheel.with_source([&](wheel::SeededWheel& wheel) { play(chosen, wheel, seed); },
                               [&](wheel::ScriptedSpins& spins) { play(chosen, spins, seed); });
    };
  });
}

}  // namespace orvanta::cli
