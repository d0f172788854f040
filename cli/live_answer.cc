/*
 * Turns a finished live run into what the user reads: a sentence on why it ended, a JSON or plain
 * answer on standard output, and an HTML report. EndReason gathers state while rounds settle or a
 * signal stops the run, and puts it into words afterwards. That sentence and the run's last record
 * then go into the answers, while the report draws on the table's records, the charts and the
 * computed chances. The amounts and table come from the same options throughout, so the outputs
 * describe one run.
 */
#include "cli/live_answer.h"

#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/number_text.h"
#include "cli/amount_format.h"
#include "cli/ceiling_figures.h"
#include "cli/json_answer.h"
#include "cli/live_rule_options.h"
#include "cli/pictures/run_report.h"
#include "cli/run_stop.h"
#include "cli/wheel_options.h"
#include "parallel/thread_pool.h"
#include "platform/regular_file.h"
#include "simhost/host_time.h"
#include "simhost/simulated_table.h"
#include "strategy/rules/live_money.h"
#include "strategy/rules/money.h"

namespace orvanta::cli {

namespace {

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
  // The e-mail case leaves the switch to end here, which also gives a value outside the
  // enumeration a word. The switch has no default, so compilers can warn when a new kind lacks a
  // case.
  return "e-mail";
}

// The inputs of the run for its JSON answer.
Json live_inputs(const LiveOptions& options) {
  Json inputs = options.amounts.to_json();
  options.choice.add_json(inputs);
  // With a settings file the four options below do not describe the run, so the answer only says
  // that a file was used. Without one, prog must hold a value, as it is dereferenced here.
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
  // These two keys are left out when empty, so a reader must treat them as optional.
  if (!options.repeat.empty()) inputs["repeat"] = options.repeat;
  if (!options.wheel.spins.empty()) inputs["spins"] = options.wheel.spins;
  return inputs;
}

// What the report shows of the run's chance at its start: the exact odds
// of the live rule for its settings and table, or why there are none.
void add_odds(const LiveOptions& options, const std::optional<RunSettings>& number,
              const RunChance& chance, RunReportPage& page) {
  // Fills either page.odds or page.odds_refusal, never both. The missing settings are checked
  // first, because without them the reason is the settings file and not the computation.
  if (!number) {
    page.odds_refusal = "the settings came from the settings file, which the run emptied";
    return;
  }
  if (!chance.odds()) {
    // The run itself is done; its report says why its odds are missing.
    page.odds_refusal = chance.now().not_computed();
    return;
  }
  const LiveOdds& odds = *chance.odds();
  page.odds = {{"Won", format_percent(odds.won) + " %"},
               {"Lost", format_percent(odds.lost) + " %"},
               {"Tied", format_percent(odds.tied) + " %"},
               {"Table Limit", format_percent(odds.table_limit) + " %"},
               {"expected final balance",
                report_amount(odds.expected_final_balance, options.choice.currency)},
               {"expected rounds", base::fixed_text(odds.expected_rounds, 2)},
               {"largest stake", report_amount(odds.largest_stake, options.choice.currency)}};
}

// What the report shows beside the run's chance at its start: the ceilings
// on the same amounts and table, and the fair bound, under the run's bound.
void add_ceilings(const LiveOptions& options, RunReportPage& page) {
  // The pool lives only for this call. The ceilings need just the amounts and the table's street
  // limit, not the prog or mode, so they are worked out even when the settings came from a file
  // and the odds were refused.
  parallel::ThreadPool pool;
  const CeilingFigures figures = ceiling_figures(
      {options.amounts.base_unit, options.amounts.initial_balance, options.amounts.goal,
       options.amounts.max_loss, catalogue_street_limit(options.choice)},
      options.chance_max_states, pool);
  page.ceilings = {
      {"any staking of these ten streets", ten_streets_text(figures.ten_streets, false)},
      {"any staking of any one bet", any_bet_text(figures.any_bet, false)},
      {"a fair game", format_percent(figures.fair_bound) + " %"}};
}

// The settings and seed the report shows.
std::vector<ReportEntry> report_settings(const LiveOptions& options,
                                         const std::optional<RunSettings>& number,
                                         const simhost::SimulatedTable& table) {
  // An empty seed marks a run whose spins were given, and the report says so in place of a blank.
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

}  // namespace

// Settling a round clears the pending stake only if it is for that same round. A staked_ that is
// still set therefore means a round that was staked but that the run has not seen settled.
void EndReason::round_settled(const SettledRound& round) {
  settled_ = round.round;
  if (staked_ && staked_->round == round.round) staked_.reset();
}

// Sorts the stop into three cases. With 4 rounds settled and round 5 staked, 1.00 on the table
// gives a staked round 5 left open, and 0 means the table settled round 5 before the run did. With
// nothing staked, 0.40 on the table is a round 5 still being laid. An empty table and no pending
// stake leave both fields unset.
void EndReason::stopped(int signal, double on_table) {
  RunStop stop{signal, settled_, std::nullopt};
  // Rounding first keeps a tiny remainder of floating-point sums from counting as a stake.
  const double laid = round2(on_table);
  if (laid > 0) {
    stop.left = StakeLeft{settled_ + 1, laid, staked_.has_value()};
  } else if (staked_) {
    stop.settled_by_table = staked_->round;
  }
  stop_ = stop;
}

// Needs stop_ to be set, which reason() checks before calling. The case of a spin settled by the
// table comes first, since it has no stake left and would otherwise read as a stop with nothing
// pending.
std::string EndReason::stopped_reason(double balance, const std::string& currency) const {
  const auto money = [&](double value) { return report_amount(value, currency); };
  const RunStop& stop = *stop_;
  std::string text = std::string(kInterrupted) + ": stopped by " + signal_name(stop.signal) +
                     (stop.rounds == 0 ? " before any round was settled"
                                       : " after " + std::to_string(stop.rounds) +
                                             (stop.rounds == 1 ? " round" : " rounds"));
  if (stop.settled_by_table != 0) {
    return text + ", with round " + std::to_string(stop.settled_by_table) +
           " staked and its spin settled by the table, not by the run: nothing is left on the "
           "table; the balance then " +
           money(balance);
  }
  if (!stop.left) return text + ", with nothing on the table; the balance then " + money(balance);
  const StakeLeft& left = *stop.left;
  const std::string round = "round " + std::to_string(left.round);
  text += left.staked ? ", with " + round + " staked and not settled: its stake of " +
                            money(left.amount) + " is left on the table"
                      : ", while " + round + " was being laid: " + money(left.amount) +
                            " of its stake is left on the table";
  // The balance does not include the stake just named, so the sentence sets the two side by side.
  return text + "; the balance then " + money(balance) + " beside it";
}

// Works from the outcome's name down to the money rule that caused it. Interrupted and failed runs
// are handled first because they need no final stake; the others are explained only when in_full_
// and end_ are both set. Each sentence begins with the outcome, so printers need not add it.
std::string EndReason::reason(const std::string& outcome, double balance, long long rounds,
                              const std::string& currency) const {
  const auto money = [&](double value) { return report_amount(value, currency); };
  if (outcome == kInterrupted) {
    if (stop_) return stopped_reason(balance, currency);
    return outcome + ": the run was stopped by a signal";
  }
  if (outcome == kFailed) return outcome + ": the run was stopped by an error";
  if (!in_full_ || !end_) return outcome + ": the run ended";
  const LiveMoneyRule& rule = end_->rule;
  const double stake = round2(end_->money.bet_amount);
  // A start of 100 with a loss limit of 50 puts the floor at 50.
  const double floor = rule.initial_balance - rule.max_loss;
  // The stake is spread over ten streets, and the table's limit applies to one of them: a bet of
  // 12 is 1.20 per street.
  const double per_street = round2(end_->money.bet_amount / 10);
  const std::string floor_passed = "the next stake " + money(stake) + " would pass the floor of " +
                                   money(floor) + " (the loss limit " + money(rule.max_loss) +
                                   " below the start)";
  const std::string limit_passed = "the next stake per street " + money(per_street) +
                                   " would pass the table's limit of " + money(rule.max_street) +
                                   " per street";
  // With a floor of 50 and a next stake of 12, a balance of 61.50 is below 62 and the stake would
  // pass the floor; at exactly 62 it would end on the floor, which is allowed.
  const bool below_floor = balance < floor + stake;
  if (outcome == kWon) {
    return outcome + ": the balance " + money(balance) + " reached the goal of " +
           money(rule.initial_balance + rule.goal) + " (the start " + money(rule.initial_balance) +
           " and the goal " + money(rule.goal) + ")";
  }
  if (outcome == kLost) return outcome + ": " + floor_passed;
  // A tie can come from either limit, so the balance decides which of the two sentences explains
  // it.
  if (outcome == kTied) {
    return outcome + ": the run ended at its start balance of " + money(balance) +
           (rounds == 0 ? ", without a round" : ", neither up nor down") + "; " +
           (below_floor ? floor_passed : limit_passed);
  }
  if (outcome == kTableLimit) {
    return outcome + ": " + limit_passed + "; the run ended at " + money(balance) +
           ", above the floor of " + money(floor);
  }
  // An outcome with no sentence of its own still gets a complete, if general, reason.
  return outcome + ": the run ended";
}

// Takes the last record as the run's own. A run without a record is an error in the program's
// order of calls, hence the logic_error: call this only after the run has written its record.
RunAnswer run_answer(const simhost::SimulatedTable& table, int stopped_by) {
  const simhost::RunRecords& records = table.run_records();
  if (records.records().empty()) throw std::logic_error("the run ended without its record");
  const RunRecord& record = records.records().back();
  // A stopped run saved no series of spins: its rounds are those the table
  // settled.
  return {records, record, simhost::duration_of(record.total_time, "the run's record").text(),
          stopped_by != 0 ? records.round_count() : records.rounds_saved()};
}

// Writes to standard error, so that the answer on standard output stays clean for a program that
// reads it. The count of refusals no longer held comes before the ones listed, as they happened
// earlier.
void tell_refusals(const simhost::SimulatedTable& table, bool full) {
  const long long earlier = table.log().refusals_let_go();
  if (earlier > 0) std::cerr << "orvanta: the table refused " << earlier << " earlier clicks\n";
  for (const auto& refusal : table.log().refusals()) {
    std::cerr << "orvanta: at " << format_amount(refusal.time, full) << " s the table refused "
              << refusal.operation << ": " << refusal.reason << '\n';
  }
}

void print_json_answer(const LiveOptions& options, std::optional<std::uint64_t> seed,
                       simhost::EmbeddedHost& host, const RunAnswer& answer,
                       const std::string& end_reason, const simhost::ChanceNow& chance,
                       const std::optional<RunStop>& stop) {
  Json files = Json::array();
  for (const auto& file : answer.records.record_files()) {
    files.push_back({{"kind", file_word(file.kind)}, {"path", file.path.string()}});
  }
  for (const auto& window : host.graphs().windows()) {
    // A window without a file name has no chart on disk to list.
    if (!window->file.empty())
      files.push_back({{"kind", "chart"}, {"path", window->file.string()}});
  }
  // A chance that was not computed becomes null, so its key is there in each answer and cannot be
  // mistaken for 0. The return type is spelled out because the two returns differ in type.
  const auto percent = [](const std::optional<double>& value) -> Json {
    if (!value) return nullptr;
    return json_number(*value);
  };
  // The final balance and profit come from the run's record, and table_balance from the table
  // itself, so a reader can compare what the run believed with what the table holds.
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
  // Both tests are needed: a stop may be noted although the run still ended with another outcome,
  // and then these keys would contradict the answer.
  if (stop && answer.record.outcome == kInterrupted) {
    json["stopped_by"] = signal_name(stop->signal);
    // Null says that the run was stopped with nothing on the table, unlike a missing key, which
    // says that it was not interrupted.
    json["stake_left"] = nullptr;
    if (stop->left) {
      json["stake_left"] = {{"round", stop->left->round},
                            {"amount", json_number(stop->left->amount)},
                            {"staked", stop->left->staked}};
    }
  }
  print_json(json);
}

// The first line is the end reason, which already opens with the outcome. The rest gives the same
// balances, rounds and files as the JSON answer, with amounts formatted by the full precision
// option.
void print_plain_answer(const LiveOptions& options, simhost::EmbeddedHost& host,
                        const RunAnswer& answer, const std::string& end_reason,
                        const std::optional<RunStop>& stop) {
  const bool full = options.output.full_precision;
  std::cout << end_reason << '\n';
  std::cout << "final balance " << format_amount(answer.record.balance, full) << " (the table's "
            << format_amount(host.table().balance(), full) << ")";
  // The stake left is told beside the balance under the same condition as in the JSON answer, so
  // the two forms agree.
  if (stop && stop->left && answer.record.outcome == kInterrupted) {
    std::cout << ", and " << format_amount(stop->left->amount, full) << " left on the table";
  }
  std::cout << '\n';
  std::cout << "rounds " << answer.rounds << ", " << (options.real_time ? "" : "virtual ")
            << "duration " << answer.duration << '\n';
  for (const auto& file : answer.records.record_files()) {
    std::cout << file_word(file.kind) << ": " << file.path.string() << '\n';
  }
  for (const auto& window : host.graphs().windows()) {
    if (!window->file.empty()) std::cout << "chart: " << window->file.string() << '\n';
  }
}

// Fills the page, renders it whole and only then creates a file, so an error while rendering
// leaves no empty report behind. It reads the host's records and charts, so call it while the host
// still holds the finished run.
void write_report(const LiveOptions& options, const std::optional<RunSettings>& number,
                  simhost::EmbeddedHost& host, const std::string& end_reason,
                  const RunChance& chance) {
  const simhost::RunRecords& records = host.table().run_records();
  RunReportPage page;
  page.end_reason = end_reason;
  page.max_loss = options.amounts.max_loss;
  page.virtual_clock = !options.real_time;
  page.settings = report_settings(options, number, host.table());
  add_odds(options, number, chance, page);
  add_ceilings(options, page);
  page.chance_now_refusal = chance.now().not_computed();
  const auto& windows = host.graphs().windows();
  // Only the last window's chart goes into the report; with no window the page keeps its default.
  if (!windows.empty()) page.chart_svg = windows.back()->svg;
  const std::filesystem::path out_dir(options.out);
  const std::string stem = "report-" + records.run_id();
  const std::string html = run_report_html(records, page);
  std::filesystem::path file = out_dir / (stem + ".html");
  // When create_new yields no file, the stem gains a dash and a number counted from 2, as in
  // "report-ID-2.html".
  if (auto created = platform::RegularFile::create_new(file)) {
    created->write(html);
  } else {
    auto numbered = platform::create_first_free(out_dir, stem + "-", ".html", 2);
    numbered.file.write(html);
    // The line printed below must name the numbered file that was written, not the first choice.
    file = numbered.path;
  }
  std::cout << "report: " << file.string() << '\n';
}

}  // namespace orvanta::cli
