/*
 * Answers for the live run's money rule, either with exact odds or with the percentage of won
 * sample runs. Both answers take the same path: the base unit is checked against the table's
 * chips, the amounts, progression factor, mode and catalogue street limit become one
 * LiveMoneyRule, the figures are worked out from that rule, and they are printed as one JSON
 * object or as text. Answers go to standard output, while the rule line and progress go to
 * standard error. The progression factor is an optional that is read directly, so it must hold a
 * value before a rule is built. The mode helpers bring the English spelling to the strategy's own
 * before the mode is used.
 */
#include "cli/live_rule_options.h"

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <optional>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/amount_format.h"
#include "cli/amounts.h"
#include "cli/ceiling_figures.h"
#include "cli/goal_notice.h"
#include "cli/json_answer.h"
#include "cli/notices.h"
#include "cli/odds_with_progress.h"
#include "cli/odds_within_rounds.h"
#include "cli/output_options.h"
#include "cli/pool_for_each.h"
#include "cli/progress_line.h"
#include "cli/sampled_interval.h"
#include "cli/stake_depth_answer.h"
#include "cli/table_choice.h"
#include "cli/usage_error.h"
#include "cli/wheel_options.h"
#include "cli/whole_number.h"
#include "parallel/thread_pool.h"
#include "simhost/catalogue.h"
#include "strategy/estimation/round_limited_odds.h"
#include "strategy/estimation/session_totals.h"
#include "strategy/estimation/stake_depth.h"
#include "strategy/estimation/success_percentage.h"
#include "strategy/estimation/wilson.h"
#include "strategy/rules/bet_sizing.h"

namespace orvanta::cli {

// Works on the raw text without parsing it, and a text with no match comes back unchanged. The
// first group holds the key, the colon and the spacing, and $1 puts them back as they were, so
// just the quoted value changes. The match is case-sensitive, and a mode under another key is left
// alone.
std::string with_mode_as_spelled(const std::string& settings_text) {
  static const std::regex kEnglish(R"re(("option_menu_mode"\s*:\s*)"Aggressive")re");
  if (!std::regex_search(settings_text, kEnglish)) return settings_text;
  // Kept for the life of the process, so the note is written once however many settings texts are
  // passed in; the replacement below is still made for later ones.
  static bool told = false;
  if (!told) {
    std::cerr << "orvanta: the settings file's mode Aggressive is taken as the mode " << kAgressive
              << ", as the strategy spells it" << std::endl;
    told = true;
  }
  return std::regex_replace(settings_text, kEnglish, "$1\"" + std::string(kAgressive) + "\"");
}

// The returned validator may edit its argument, so it has to be attached with transform; under
// check the new spelling would be lost and the English one would reach the strategy.
CLI::Validator mode_choice() {
  const std::string agressive(kAgressive);
  const std::string conservative(kConservative);
  // The two names are captured by copy because the validator is called during parsing, long after
  // this function's locals are gone.
  return CLI::Validator(
      [=](std::string& text) -> std::string {
        if (text == agressive || text == conservative) return {};
        if (text == kAggressiveInEnglish) {
          keep_notice("orvanta: --mode Aggressive is taken as the mode " + agressive +
                      ", as the strategy spells it");
          text = agressive;
          return {};
        }
        // The English spelling is among the candidates so that a slip in typing it can be
        // recognised too; the suggestion then names the strategy's spelling instead.
        const auto near = nearest_name(text, {agressive, conservative, "Aggressive"});
        return "must be " + agressive + " or " + conservative + ", not " +
               (text.empty() ? std::string("empty") : "'" + text + "'") +
               (near ? "; did you mean " + (*near == "Aggressive" ? agressive : *near) + "?"
                     : std::string());
      },
      "{" + agressive + "," + conservative + "}");
}

// Giving --prog is what selects the live rule, so the other options here need it. The need applies
// to options typed on the command line: the default mode alone does not call for --prog.
void LiveRuleOptions::add_to(CLI::App& command) {
  auto* prog_option = command.add_option(
      "--prog", prog,
      "Progression factor of the live rule (base units per street at level 2): answer for the "
      "live run's money path, with --mode and the table's limit per street, instead of the "
      "simulated rule");
  prog_option->check(prog_number());
  command.add_option("--mode", mode, "Betting mode of the live rule")
      ->transform(mode_choice())
      ->capture_default_str()
      ->needs(prog_option);
  // The table options must be added before the loop, which finds them by name; get_option throws
  // on a name it does not know.
  choice.add_to(command);
  for (const char* name : {"--casino", "--table", "--currency"}) {
    command.get_option(name)->needs(prog_option);
  }
}

double catalogue_street_limit(const TableChoice& choice) {
  const simhost::TableEntry& entry =
      simhost::Catalogue::builtin().table(choice.casino, choice.table);
  // The limit per street sits at index 2, so a table with fewer than three limits is refused
  // before that index is read.
  if (entry.max_bets.size() < 3) {
    throw std::invalid_argument("the catalogue gives " + choice.table +
                                " no limit per street (max_bets position 2)");
  }
  // Refuses an unknown currency the way the table does.
  simhost::Catalogue::builtin().get_base_units(choice.casino, choice.table, choice.currency);
  // The currency was checked but does not enter the result: the same figure is returned for each
  // currency the table has.
  return entry.max_bets[2];
}

// The base unit must equal one of the chips exactly, with no rounding or tolerance: with chips of
// 0.5 and 1, a base unit of 0.75 is refused. An unknown casino, table or currency is refused by
// the lookup itself, before the comparison.
void check_table_chip(const TableChoice& choice, double base_unit) {
  const std::vector<double>& chips =
      simhost::Catalogue::builtin().get_base_units(choice.casino, choice.table, choice.currency);
  if (std::find(chips.begin(), chips.end(), base_unit) != chips.end()) return;
  throw std::invalid_argument("--base-unit: must be " + chip_wanted(choice, chips) + ", not '" +
                              told_amount(base_unit) + "'");
}

// The base unit is a parameter of its own and amounts.base_unit is not read, so a caller can build
// the rule for another unit with the same amounts. options.prog must hold a value.
LiveMoneyRule chosen_live_rule(const LiveRuleOptions& options, const Amounts& amounts,
                               double base_unit) {
  return live_rule(base_unit, *options.prog, options.mode, amounts.initial_balance, amounts.goal,
                   amounts.max_loss, catalogue_street_limit(options.choice));
}

// The street limit is taken from the rule, not looked up again, so the inputs show the limit that
// the figures were worked out with.
Json live_rule_inputs(const LiveRuleOptions& options, const Amounts& amounts,
                      const LiveMoneyRule& rule) {
  Json inputs = amounts.to_json();
  inputs["prog"] = *options.prog;
  inputs["mode"] = options.mode;
  options.choice.add_json(inputs);
  inputs["max_street"] = json_number(rule.max_street);
  return inputs;
}

namespace {

// The total result of the sessions for a JSON answer, chances in percent,
// amounts in the currency.
Json session_totals_json(const SessionTotals& totals) {
  // Totals are held in whole cents and chances as fractions, and both are converted here: 1250
  // cents with a chance of 0.02 becomes the pair [12.5, 2].
  Json distribution = Json::array();
  for (const TotalChance& total : totals.totals) {
    distribution.push_back(
        {json_number(static_cast<double>(total.cents) / 100), 100 * total.chance});
  }
  const auto percentile = [&](double q) {
    return json_number(static_cast<double>(total_percentile(totals, q)) / 100);
  };
  return {{"sessions", totals.sessions},
          {"ahead", 100 * totals.ahead},
          {"behind", 100 * totals.behind},
          {"even", 100 * totals.even},
          {"expected_total", json_number(totals.expected_total)},
          {"percentile_5", percentile(0.05)},
          {"percentile_50", percentile(0.5)},
          {"percentile_95", percentile(0.95)},
          {"left_out", 100 * totals.left_out},
          {"distribution", distribution}};
}

void print_session_totals(const SessionTotals& totals, bool full) {
  const auto percentile = [&](double q) {
    return format_amount(static_cast<double>(total_percentile(totals, q)) / 100, full);
  };
  std::cout << "sessions:                  " << totals.sessions << '\n'
            << "ahead:                     " << format_percent(totals.ahead, full) << " %\n"
            << "behind:                    " << format_percent(totals.behind, full) << " %\n"
            << "even:                      " << format_percent(totals.even, full) << " %\n"
            << "expected total:            " << format_amount(totals.expected_total, full) << '\n'
            << "5th percentile:            " << percentile(0.05) << '\n'
            << "median:                    " << percentile(0.5) << '\n'
            << "95th percentile:           " << percentile(0.95) << '\n';
  // Three significant digits are used instead of fixed decimals so that a tiny share does not
  // print as zero: a fraction of 3.2e-12 shows as 3.2e-10 %. Nothing is printed when no share was
  // left out.
  if (totals.left_out > 0) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3g", 100 * totals.left_out);
    std::cout << "left out in the far tails: " << text << " %\n";
  }
}

// The depth of the losing runs, with a progress report on stderr.
StakeDepth stake_depth_with_progress(const LiveMoneyRule& rule, std::uint64_t max_states,
                                     parallel::ThreadPool& pool) {
  StakeDepthOptions depth_options;
  depth_options.max_states = max_states;
  depth_options.for_each = pool_for_each(pool);
  ProgressLine line(std::cerr, standard_error_display());
  // The counters live outside the callback because the text is built from them twice: at each
  // report, and once more by finish after the work has returned.
  std::uint64_t series_done = 0;
  std::uint64_t states_done = 0;
  const auto text = [&] {
    return "orvanta: depth of the losing runs: " + std::to_string(series_done) + " series, " +
           std::to_string(states_done) + " states";
  };
  StakeDepth depth =
      stake_depth(rule, depth_options, [&](std::uint64_t series, std::uint64_t states) {
        series_done = series;
        states_done = states;
        line.show(text);
      });
  line.finish(text);
  return depth;
}

// The live rule's exact odds for a JSON answer, chances in percent.
Json live_odds_json(const LiveOdds& odds) {
  // Just the four outcome chances are scaled to percent, so 0.25 becomes 25; balances, rounds and
  // stakes keep their own units.
  return {{"won", 100 * odds.won},
          {"lost", 100 * odds.lost},
          {"tied", 100 * odds.tied},
          {"table_limit", 100 * odds.table_limit},
          {"expected_final_balance", json_number(odds.expected_final_balance)},
          {"expected_loss", json_number(odds.expected_loss)},
          {"expected_rounds", json_number(odds.expected_rounds)},
          {"expected_staked", json_number(odds.expected_staked)},
          {"largest_stake", json_number(odds.largest_stake)},
          {"largest_level", odds.largest_level},
          {"states", odds.states},
          {"series", odds.series}};
}

// The rule a live answer was worked out for, on standard error beside the
// other notes, in every subcommand that answers for the live rule.
void print_live_rule_line(const LiveRuleOptions& options, const LiveMoneyRule& rule) {
  std::cerr << "orvanta: live rule: prog " << *options.prog << ", " << options.mode << ", at most "
            << format_amount(rule.max_street) << " per street\n";
}

}  // namespace

void print_live_odds(const LiveRuleOptions& options, const Amounts& amounts,
                     std::uint64_t max_states, long long sessions, const OutputOptions& output,
                     parallel::ThreadPool& pool, const LiveOddsExtras& extras) {
  // The chip check comes first, so a base unit the table does not offer is refused before the long
  // calculations start.
  check_table_chip(options.choice, amounts.base_unit);
  const LiveMoneyRule rule = chosen_live_rule(options, amounts, amounts.base_unit);
  notice_goal_met(amounts.goal);
  // The last argument is true exactly when session_totals below will read odds.final_balances.
  const LiveOdds odds = live_odds_with_progress(rule, max_states, pool, sessions > 0);
  std::optional<SessionTotals> totals;
  // A count of zero or less leaves totals empty, and that empty optional later drops the sessions
  // from the inputs, the answer and the text. The round limit works the same way.
  if (sessions > 0) {
    SessionTotalsOptions totals_options;
    totals_options.for_each = pool_for_each(pool);
    totals = session_totals(odds.final_balances, rule.initial_balance, sessions, totals_options);
  }
  std::optional<RoundLimitedOdds> within;
  if (extras.max_rounds > 0) {
    RoundsProgress progress(extras.max_rounds);
    within = live_round_limited_odds(rule, extras.max_rounds, max_states, progress.fn());
    progress.finish();
  }
  std::optional<StakeDepth> depth;
  if (extras.depth) depth = stake_depth_with_progress(rule, max_states, pool);
  const CeilingFigures ceilings = ceiling_figures(ceiling_amounts(rule), max_states, pool);
  if (output.json) {
    // The optional inputs are added only when their figures were worked out, so the inputs match
    // the sections that follow.
    Json inputs = live_rule_inputs(options, amounts, rule);
    inputs["max_states"] = max_states;
    if (totals) inputs["sessions"] = sessions;
    if (within) inputs["max_rounds"] = extras.max_rounds;
    if (depth) inputs["depth"] = true;
    // One headline figure is chosen by a fixed order: sessions, then the round limit, then the
    // plain odds. With won at 0.31 and ahead at 0.42 the answer is 42, whether or not a round
    // limit was given too; the plain odds stay under "exact". The seed is null because these odds
    // are calculated, not drawn.
    Json answer = {{"version", 1},
                   {"command", "odds"},
                   {"inputs", inputs},
                   {"seed", nullptr},
                   {"answer", 100 * (totals   ? totals->ahead
                                     : within ? within->won.chance
                                              : odds.won)},
                   {"exact", live_odds_json(odds)}};
    if (totals) answer["sessions"] = session_totals_json(*totals);
    if (within) answer["within_rounds"] = odds_within_rounds_json(*within, true);
    if (depth) answer["depth"] = stake_depth_json(*depth);
    answer["ceiling"] = ceiling_json(ceilings);
    print_json(answer);
    return;
  }
  const bool full = output.full_precision;
  print_live_rule_line(options, rule);
  std::cout << "Won:                       " << format_percent(odds.won, full) << " %\n"
            << "Lost:                      " << format_percent(odds.lost, full) << " %\n"
            << "Tied:                      " << format_percent(odds.tied, full) << " %\n"
            << "Table Limit:               " << format_percent(odds.table_limit, full) << " %\n"
            << "expected final balance:    " << format_amount(odds.expected_final_balance, full)
            << '\n'
            << "expected loss:             " << format_amount(odds.expected_loss, full) << '\n'
            << "expected rounds:           " << format_amount(odds.expected_rounds, full) << '\n'
            << "expected amount staked:    " << format_amount(odds.expected_staked, full) << '\n'
            << "largest stake:             " << format_amount(odds.largest_stake, full);
  // A largest level of 0 has nothing to name, so the bracket is left out; the line is ended by the
  // next statement in both cases.
  if (odds.largest_level > 0) std::cout << " (level " << odds.largest_level << ')';
  std::cout << '\n'
            << "states:                    " << odds.states << " in " << odds.series << " series\n";
  if (depth) print_stake_depth(*depth, full);
  if (totals) print_session_totals(*totals, full);
  if (within) print_odds_within_rounds(*within, true, full);
  print_ceiling_lines(ceilings, full);
  // Follows the same order of choice as the JSON answer; the two must be changed together or the
  // formats would disagree. The figure stands alone on the last line, without a percent sign.
  const double last = totals ? totals->ahead : within ? within->won.chance : odds.won;
  std::cout << format_percent(last, full) << '\n';
}

void print_live_percentage(const LiveRuleOptions& options, const Amounts& amounts,
                           const WheelOptions& wheel, const OutputOptions& output) {
  check_table_chip(options.choice, amounts.base_unit);
  const LiveMoneyRule rule = chosen_live_rule(options, amounts, amounts.base_unit);
  notice_console().print_line(kProbabilityNotice);
  std::int64_t won = 0;
  // with_source calls one of the two functions, according to the wheel options, and returns the
  // seed. The bodies are alike but the source types differ, and won is captured by reference to
  // bring the count out.
  const auto seed = wheel.with_source(
      [&](wheel::SeededWheel& source) { won = count_won_live_runs(source, rule, kRepetitions); },
      [&](wheel::ScriptedSpins& source) { won = count_won_live_runs(source, rule, kRepetitions); });
  // won counts runs out of kRepetitions, so it cannot exceed that number when narrowed to int.
  const double percentage = to_percentage(static_cast<int>(won), kRepetitions);
  if (output.json) {
    Json inputs = live_rule_inputs(options, amounts, rule);
    // Scripted spins are told among the inputs only when given, since they and not a seed then
    // decide the pockets.
    if (!wheel.spins.empty()) inputs["spins"] = wheel.spins;
    print_json({{"command", "percentage"},
                {"inputs", inputs},
                {"seed", WheelOptions::seed_json(seed)},
                {"answer", percentage},
                {"won_runs", won},
                {"interval", interval_json(percentage)}});
    return;
  }
  // The rule and the interval go to standard error, which leaves the percentage as the one line
  // written here to standard output.
  print_live_rule_line(options, rule);
  std::cerr << "orvanta: " << interval_line(percentage, "live runs") << '\n';
  std::cout << format_percentage(percentage, output.full_precision) << '\n';
}

}  // namespace orvanta::cli
