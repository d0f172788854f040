// orvanta live: one live run on the embedded host's simulated table, on a
// virtual clock (or, with --real-time, the machine's), with the records, the
// report e-mail and the statistics chart written to an output folder, and,
// with --report, one page that shows the whole run. The run tells what
// happens (live_events.h); the command listens: its log, the chance of the
// goal now, the end in words.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "cli/commands.h"
#include "cli/goal_notice.h"
#include "cli/live_answer.h"
#include "cli/live_host.h"
#include "cli/live_options.h"
#include "cli/live_settings_check.h"
#include "cli/run_stop.h"
#include "platform/system_clock.h"
#include "platform/system_env.h"
#include "simhost/catalogue.h"
#include "simhost/embedded_host.h"
#include "simhost/simulated_table.h"
#include "strategy/live/live_run.h"
#include "strategy/rules/money.h"
#include "wheel/wheel.h"

namespace orvanta::cli {

namespace {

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

// What lies on the table's streets and on black.
double on_table(simhost::SimulatedTable& table) {
  double laid = table.on_black();
  for (int street = 1; street <= 12; ++street) laid += table.on_street(street);
  return laid;
}

// Plays the run to its end. Returns the signal that stopped it once its
// record is written, else 0, and tells `end` how the stopped run stood; a
// run stopped before its record could be written ends the command, and an
// error is thrown on once the run's files are finished.
int play_run(const LiveOptions& options, const std::optional<RunSettings>& number,
             simhost::EmbeddedHost& host, EndReason& end) {
  simhost::SimulatedTable& table = host.table();
  Clock& clock = host.clock();
  LiveServices services = host.services();
  const double start = clock.now();
  try {
    Orvanta_Strategy(services, options.choice.casino, options.choice.table,
                     options.amounts.base_unit, options.amounts.initial_balance,
                     options.amounts.goal, options.amounts.max_loss, number, options.live_stats);
  } catch (const RunStopped& stop) {
    std::cout.flush();
    // As the run left it, before the record is written.
    end.stopped(stop.signal(), on_table(table));
    finish_unfinished_run(options, table, clock, start, kInterrupted);
    const simhost::RunRecords& records = table.run_records();
    const long long rounds = records.round_count();
    std::cerr << "orvanta: " << stop.what() << "; the " << rounds
              << (rounds == 1 ? " round played" : " rounds played");
    if (table.records().empty()) {
      // No answer follows: what the run left is told here.
      std::cerr << (rounds == 1 ? " is in " : " are in ") << options.out
                << ", without the run's record\n"
                << "orvanta: "
                << end.reason(kInterrupted, table.balance(), rounds, options.choice.currency)
                << '\n';
      throw CommandExit{128 + stop.signal()};
    }
    // With its record written, the stopped run answers as a finished one
    // does, its outcome kInterrupted (or the one it had recorded already).
    std::cerr << " and the record of run " << records.run_id() << " ("
              << table.records().back().outcome << ") are in " << options.out << '\n';
    return stop.signal();
  } catch (const std::exception& error) {
    finish_unfinished_run(options, table, clock, start, kFailed);
    throw;
  }
  return 0;
}

// The run's answer: its outcome last on standard output, after the final
// balance, the rounds and the files; or all of it as one JSON object.
void play(const LiveOptions& options, SpinSource& wheel, std::optional<std::uint64_t> seed) {
  const std::optional<RunSettings> number = run_settings(options);
  check_before_start(options);
  // From here a signal stops the run at its next wait, and the run's files
  // are finished.
  const StopSignals stop_signals;
  RunChance chance(options, number);
  RunLog log(options, number, chance.now());
  EndReason end(number.has_value());
  SettingsCheckingEnv env(system_env());
  StoppableClock lock_clock(system_clock(), true);
  std::optional<simhost::EmbeddedHost> made;
  try {
    made.emplace(
        simhost::Catalogue::builtin(), wheel, env,
        host_options(options, number, seed, chance.now(), {&chance, &log, &end}, lock_clock));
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
  const int stopped_by = play_run(options, number, host, end);
  tell_refusals(host.table(), options.output.full_precision);
  const RunAnswer answer = run_answer(host.table(), stopped_by);
  const std::string end_reason = end.reason(answer.record.outcome, answer.record.balance,
                                            answer.rounds, options.choice.currency);
  if (options.output.json) {
    print_json_answer(options, seed, host, answer, end_reason, chance.now(), end.stop());
  } else {
    print_plain_answer(options, host, answer, end_reason, end.stop());
    if (options.report) write_report(options, number, host, end_reason, chance);
    std::cout << answer.record.outcome << '\n';
  }
  end_as_stopped(stopped_by);
}

}  // namespace

void add_live_command(CLI::App& app, Action& run) {
  auto* command = app.add_subcommand(
      "live",
      "Play one live run on the embedded host's simulated table: tells each round on standard "
      "error and prints the final balance, the records and, last, the outcome");
  auto options = std::make_shared<LiveOptions>();
  add_live_options(*command, options);
  command->footer("\nThe first 13 pockets of --spins fill the table's history." +
                  command->get_footer());
  command->callback([options, &run, command] {
    check_live_command_line(*command, *options);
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
