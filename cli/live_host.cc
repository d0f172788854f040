/*
 * Gets a live run ready and reports on it while it plays. Before the start it checks the choice
 * and the output folder, then turns the command's options into those of the embedded host, with
 * its table, observers, clocks and recorded settings. The chance of the goal is set up in two
 * steps: the constructor settles whether it can be worked out at all, and the run's start supplies
 * the rule from which the chain is built. The round log and the table's records then read the
 * latest chance from the same object, which must therefore outlive the host.
 */
#include "cli/live_host.h"

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <new>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>

#include "base/number_text.h"
#include "cli/amount_format.h"
#include "cli/notices.h"
#include "cli/run_stop.h"
#include "platform/system_clock.h"
#include "platform/system_env.h"
#include "simhost/catalogue.h"
#include "simhost/host_time.h"
#include "simhost/run_records.h"
#include "simhost/simulated_table.h"
#include "simhost/svg_live_graph.h"
#include "strategy/estimation/live_chance.h"
#include "strategy/live/live_run.h"
#include "strategy/rules/bet_sizing.h"
#include "strategy/rules/errors.h"
#include "strategy/rules/live_money.h"

namespace orvanta::cli {

namespace {

// Makes the output folder and proves that files can be written in it, so
// that a run that could not keep its records does not start.
void check_output_folder(const std::filesystem::path& out) {
  std::error_code error;
  // With an error code passed, a failure is reported here instead of thrown, and a folder that
  // exists already is no error. The directory test then catches a path that is something other
  // than a folder.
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
    // The single byte can sit in the stream's buffer until the close, so a full disk may show only
    // then. Testing the stream after the close covers opening, writing and flushing together.
    file.close();
    if (!file) {
      std::filesystem::remove(probe, error);
      throw std::runtime_error("--out " + out.string() + ": cannot write in the folder");
    }
  }
  // A failure to remove the probe is ignored: writing has been proved by now, and the leftover
  // does not stop the run.
  std::filesystem::remove(probe, error);
}

// The Date of an e-mail: the machine's time, in UTC.
std::string mail_date_now() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  const std::tm* utc = std::gmtime(&now);
  // gmtime gives null for a time it cannot convert; the mail is then dated at the start of 1970
  // instead of reading through a null pointer.
  if (utc == nullptr) return simhost::mail_date({1970, 1, 1}, 0);
  // tm counts years from 1900 and months from 0, hence the two offsets. The time goes in as
  // seconds since midnight: 01:02:03 becomes 3600 + 120 + 3 = 3723.
  return simhost::mail_date({utc->tm_year + 1900, utc->tm_mon + 1, utc->tm_mday},
                            utc->tm_hour * 3600LL + utc->tm_min * 60LL + utc->tm_sec);
}

// What the records name of the run's settings besides its own values.
simhost::RecordedSettings recorded_settings(const LiveOptions& options,
                                            const std::optional<RunSettings>& number,
                                            std::optional<std::uint64_t> seed) {
  simhost::RecordedSettings settings;
  if (seed) settings.seed = std::to_string(*seed);
  // When the settings file supplies these four, their values are not known here and the fields
  // stay as constructed.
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
  return settings;
}

// The chance of the goal of the live rule's states, from a chain worked out
// once at the start, whose odds at the start are kept for the report.
class LiveGoalChance final : public simhost::GoalChance {
 public:
  LiveGoalChance(const LiveMoneyRule& rule, std::uint64_t max_states)
      : chance_(rule, LiveOddsOptions{max_states, {}}) {}
  double at_start() const override { return chance_.at_start(); }
  double chance(const LiveMoney& money) override { return chance_.chance(money); }
  // Refers into this object's chain, so a caller that gives the object away must copy the odds
  // first.
  const LiveOdds& odds() const { return chance_.odds(); }

 private:
  LiveChance chance_;
};

void tell_not_computed(const std::string& why) {
  std::cerr << "orvanta: the chance of the goal now is not computed: " << why << '\n';
}

}  // namespace

void check_before_start(const LiveOptions& options) {
  simhost::Catalogue::builtin().get_base_units(options.choice.casino, options.choice.table,
                                               options.choice.currency);
  support_address(system_env());
  // Comes last because it writes to the disk: an exception from the lines above leaves no new
  // folder behind.
  check_output_folder(options.out);
}

// Every path sets now_, so the other methods can use it without a null test. With a reason given,
// the chance is ruled out from the outset; with only the teller given, it waits for run_started()
// to supply a chain or a refusal.
RunChance::RunChance(const LiveOptions& options, const std::optional<RunSettings>& number)
    : max_states_(options.chance_max_states) {
  if (!number) {
    now_ = std::make_unique<simhost::ChanceNow>("the settings come from the settings file",
                                                tell_not_computed);
    return;
  }
  try {
    // Amounts that the run itself refuses are told by the run alone.
    check_live_amounts(options.amounts.base_unit, options.amounts.initial_balance,
                       options.amounts.goal, options.amounts.max_loss);
    check_live_prog(number->prog);
  } catch (const std::invalid_argument& refused) {
    // No teller is passed, so this reason is not printed from here and the user does not read the
    // same refusal twice.
    now_ = std::make_unique<simhost::ChanceNow>(refused.what());
    return;
  }
  now_ = std::make_unique<simhost::ChanceNow>(simhost::ChanceNow::Tell(tell_not_computed));
}

// Does nothing when the constructor has ruled the chance out already. The failures caught below
// cost the run only its chance figure: each becomes a refusal with its reason, and the run goes
// on.
void RunChance::run_started(const RunStarted& start) {
  if (!now_->waiting()) return;
  try {
    check_live_odds_base_unit(start.rule.base_unit);
    auto chance = std::make_unique<LiveGoalChance>(start.rule, max_states_);
    // Copied before the move below, which leaves `chance` empty. If building the chain throws,
    // this line is not reached and no odds are set.
    odds_ = chance->odds();
    now_->start(std::move(chance));
  } catch (const TooManyStates& too_large) {
    now_->refuse(too_large.what());
  } catch (const std::invalid_argument& refused) {
    now_->refuse(refused.what());
  } catch (const std::bad_alloc&) {
    // The chain's memory is given back as it unwinds: the run has it.
    odds_.reset();
    now_->refuse(
        out_of_memory_text("its chain (--chance-max-states " + std::to_string(max_states_) + ")"));
  }
}

void RunLog::round_settled(const SettledRound& round) {
  const bool full = options_.output.full_precision;
  std::cerr << "round " << round.round << ": result " << round.result << ", "
            << (round.won ? "won" : "lost") << ", stake " << format_amount(round.staked, full)
            << ", balance " << format_amount(round.balance, full);
  // No value means no chance is known, and the line then ends after the balance.
  if (const auto now = chance_.latest()) {
    std::cerr << ", chance now " << format_percentage(*now, full) << " %";
  }
  std::cerr << std::endl;
}

// Tells one of three lengths: unknown here when the settings file holds the settings, the
// announced seconds with live statistics on, and otherwise 0 s, whatever pause.seconds says.
void RunLog::pause_begun(const PauseBegun& pause) {
  std::cerr << "pause after round " << pause.after_round;
  if (!number_) {
    std::cerr << ": as long as the settings file says";
  } else if (options_.live_stats) {
    std::cerr << ": " << pause.seconds << " s";
  } else {
    std::cerr << ": 0 s (a pause is counted down only in the live statistics, --live-stats)";
  }
  std::cerr << std::endl;
}

// The result keeps references to `chance` and `lock_clock` and the raw observer pointers, so all
// of these must outlive the host made from it.
simhost::EmbeddedHostOptions host_options(const LiveOptions& options,
                                          const std::optional<RunSettings>& number,
                                          std::optional<std::uint64_t> seed,
                                          const simhost::ChanceNow& chance,
                                          std::vector<LiveObserver*> observers, Clock& lock_clock) {
  simhost::EmbeddedHostOptions host;
  // An alias into `host`, so each assignment below, including the replacement of the whole table
  // options, lands in the returned object.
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
  // The run's start as the machine's calendar has it, on either clock.
  table.wall_time = [] {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch())
        .count();
  };
  table.settings = recorded_settings(options, number, seed);
  // Replaces the options with a version derived from those filled in so far, so the order against
  // the neighbouring lines matters. A run without a seed passes 0.
  if (options.answers_at_once) table = simhost::answering_at_once(table, seed.value_or(0));
  // Ignores the row and the balance it is handed, and reads the latest chance at the time of the
  // call.
  table.chance_now = [&chance](const simhost::RoundRow&, double) { return chance.latest(); };
  host.observers = std::move(observers);
  host.chance_now = chance.curve();
  if (options.real_time) host.real_clock = &system_clock();
  host.today = system_clock().today();
  host.chart_lines = simhost::chart_lines_for_run(options.amounts.initial_balance,
                                                  options.amounts.goal, options.amounts.max_loss);
  // On the machine's clock a long wait is slept in pieces, checked between.
  host.wrap_clock = [real_time = options.real_time](Clock& clock) {
    // real_time is copied into the closure, so the wrapper does not depend on `options` still
    // being there when the host calls it.
    return std::make_unique<StoppableClock>(clock, real_time);
  };
  host.wrap_host_time = [](simhost::HostTime& time) {
    return std::make_unique<StoppableHostTime>(time);
  };
  return host;
}

}  // namespace orvanta::cli
