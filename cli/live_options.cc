// The options of `orvanta live` and their checks once the command line is
// read.

#include "cli/live_options.h"

#include <CLI/CLI.hpp>
#include <cstdint>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>

#include "cli/live_repeat.h"
#include "cli/live_rule_options.h"
#include "cli/live_settings_check.h"
#include "cli/output_options.h"
#include "cli/usage_error.h"
#include "cli/whole_number.h"
#include "platform/system_env.h"
#include "simhost/run_records.h"
#include "strategy/rules/bet_sizing.h"
#include "strategy/rules/mail_address.h"

namespace orvanta::cli {

namespace {

// --to-addr: one mailbox, checked as the command line is read, before any
// work (the e-mail writer would refuse it only at the run's end).
const CLI::Validator kOneAddress(
    [](std::string& text) -> std::string {
      // mail_address_fault gives an empty text when it finds no fault, and CLI11 reads a
      // validator's result the same way: empty accepts the value, other text is the usage error.
      const std::string fault = mail_address_fault(text);
      if (fault.empty()) return {};
      return "\"" + shown_text(text) + "\" is not one e-mail address: " + fault;
    },
    "", "ONE ADDRESS");

// The settings of the run: from the settings file, or --pause,
// --pause-time, --prog and --mode, but not both.
void add_settings_options(CLI::App& command, const std::shared_ptr<LiveOptions>& options) {
  // These options are bound by reference to fields of *options, so that object must live until the
  // command line is read. The callback of --number below holds its own copy of the shared_ptr,
  // which keeps it alive as long as the command.
  auto* settings_file = command.add_flag(
      "--settings-file", options->settings_file,
      "Read the settings from %APPDATA%/Drumlane_Roulette/form_data.txt (and empty it) instead "
      "of --pause, --pause-time, --prog and --mode");
  // The value is dropped, since the check lets just 0 through. The option sets the same flag as
  // --settings-file, so later code tells the two apart by count().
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
  // No default is captured: prog stays an empty optional until given, which lets
  // check_live_command_line notice that it is missing.
  auto* prog = command
                   .add_option("--prog", options->prog,
                               "Progression factor: base units per street at level 2")
                   ->check(prog_number());
  // transform, unlike check, keeps what the validator writes back, so the English spelling that
  // mode_choice accepts is stored as the strategy's own.
  auto* mode = command.add_option("--mode", options->mode, "Betting mode")
                   ->transform(mode_choice())
                   ->capture_default_str();
  // CLI11 excludes by options given, not by values, so the defaults of --pause, --pause-time and
  // --mode do not clash with a settings file, while typing --pause 0 beside --settings-file does.
  for (auto* setting : {pause, pause_time, prog, mode}) {
    setting->excludes(settings_file)->excludes(number);
  }
}

// How the run is played: its window, report, clock, table and bounds.
void add_run_options(CLI::App& command, const std::shared_ptr<LiveOptions>& options) {
  command.add_flag("--live-stats", options->live_stats,
                   "Show the live statistics: the balance chart goes to the output folder");
  command.add_flag("--report", options->report,
                   "Write the run's report, one HTML page, to the output folder");
  command.add_flag("--real-time", options->real_time,
                   "Wait for real instead of on the virtual clock");
  command.add_flag("--answers-at-once", options->answers_at_once,
                   "The table answers can_I_bet and bet_time_closed at once, as a host that "
                   "does not wait: betting phases and spins of random lengths from the seed, "
                   "one answer in twenty missed; the run waits and asks again");
  command
      .add_option("--light", options->light,
                  "The table's is_light answers true to its first N questions")
      ->capture_default_str()
      ->check(whole_count());
  command
      .add_option("--chance-max-states", options->chance_max_states,
                  "The most states that the chance of the goal now and the report's odds, "
                  "worked out before the first round, may have; a run with more goes on "
                  "without them")
      ->capture_default_str()
      ->check(whole_number(1, std::numeric_limits<std::uint64_t>::max()));
}

// Where the records go, and the run they repeat.
void add_record_options(CLI::App& command, const std::shared_ptr<LiveOptions>& options) {
  command
      .add_option("--to-addr", options->to_addr,
                  "The user's e-mail address: one mailbox, local-part@domain or "
                  "Name <local-part@domain>, in UTF-8 as well (no list, no line break)")
      ->capture_default_str()
      ->check(kOneAddress);
  command
      .add_option("--out", options->out,
                  std::string("Folder for ") + simhost::kRunsFile + ", " + simhost::kRoundsFile +
                      ", " + simhost::kBalancesFile + ", the e-mail, the chart and the report")
      ->capture_default_str();
  // Parsing keeps just the text. The record is read later, in check_live_command_line, because a
  // bare ID is looked up in --out, which may stand after --repeat on the command line.
  auto* repeat =
      command
          .add_option("--repeat", options->repeat,
                      "Repeat a recorded run, with the same rounds: FILE:ID names a run of "
                      "a runs.csv, ID one of the runs.csv in --out; the run is recorded anew "
                      "in --out under the next id")
          ->check(named_path("a run as FILE:ID or as the ID of a run in --out"));
  // excludes looks the name up in the command at once and throws if it is not there, so the groups
  // that add these options must run before this one. --spins is left out of the list because a run
  // that played given pockets needs it beside --repeat.
  for (const char* name : kRepeatedOptions) repeat->excludes(name);
}

}  // namespace

void add_live_options(CLI::App& command, const std::shared_ptr<LiveOptions>& options) {
  options->amounts.add_to(command);
  // Given by --repeat otherwise, so asked for once the command line is read.
  for (const char* name : kNeededOptions) command.get_option(name)->required(false);
  options->choice.add_to(command);
  add_settings_options(command, options);
  options->wheel.add_to(command);
  add_run_options(command, options);
  add_record_options(command, options);
  options->output.add_to(command);
}

void check_live_command_line(const CLI::App& command, LiveOptions& options) {
  if (command.get_option("--repeat")->count() > 0) {
    try {
      apply_repeat(options);
    } catch (const std::exception& error) {
      // Each names the file, or --repeat as given.
      throw CLI::ValidationError(error.what());
    }
    // These values came from the row, where no option validator has seen them, so they are checked
    // here, after apply_repeat has set them.
    Amounts& amounts = options.amounts;
    check_amounts(command, &amounts.base_unit, amounts.initial_balance, amounts.goal,
                  amounts.max_loss);
  } else {
    // The parser no longer insists on these options, so one left out is caught here; without
    // --goal, say, the run would go on with the field's initial value.
    for (const char* name : kNeededOptions) {
      if (command.get_option(name)->count() == 0) throw CLI::RequiredError(name);
    }
  }
  options.amounts.check_balance_range();
  if (options.out.empty()) {
    throw CLI::ValidationError("--out", "must name the output folder, not empty");
  }
  // A repeated run passes this test and skips the next: take_settings fills prog from the row and
  // turns settings_file off.
  if (!options.settings_file && !options.prog) {
    throw CLI::RequiredError("--prog (or --number 0 or --settings-file)");
  }
  if (options.settings_file) {
    // Both options set the one flag, so count() is what finds the name the user typed, to be
    // handed to the check.
    check_settings_file(
        system_env(), command.get_option("--number")->count() > 0 ? "--number" : "--settings-file");
  }
}

}  // namespace orvanta::cli
