// orvanta advise: every chip of a table with every prog from 2 to 8 in both
// modes (or the one prog or mode asked for), ranked by the exact chance that
// a live run reaches its goal, with its chance of being lost, its expected
// loss and its largest stake beside it, as a table that fits the terminal's
// width or as JSON. Choices with the same chip and the same figures share a
// line; choices whose run cannot play a round are marked so; the last line
// names the best choice.

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "cli/advise_ranking.h"
#include "cli/amount_format.h"
#include "cli/amounts.h"
#include "cli/ceiling_figures.h"
#include "cli/commands.h"
#include "cli/fitted_table.h"
#include "cli/goal_notice.h"
#include "cli/help_text.h"
#include "cli/json_answer.h"
#include "cli/live_rule_options.h"
#include "cli/max_states_option.h"
#include "cli/notices.h"
#include "cli/output_options.h"
#include "cli/pool_for_each.h"
#include "cli/progress_line.h"
#include "cli/table_choice.h"
#include "cli/threads_option.h"
#include "cli/whole_number.h"
#include "parallel/thread_pool.h"
#include "simhost/catalogue.h"
#include "strategy/estimation/live_odds.h"
#include "strategy/rules/bet_sizing.h"
#include "strategy/rules/errors.h"
#include "strategy/rules/money.h"

namespace orvanta::cli {

namespace {

constexpr long long kLeastAdvisedProg = 2;
constexpr long long kMostAdvisedProg = 8;

// The ceilings on every chip of the table, each on the whole pool.
std::vector<ChipCeiling> chip_ceilings(const AdviseOptions& options,
                                       const std::vector<double>& chips, double max_street) {
  parallel::ThreadPool pool(options.threads.threads);
  std::vector<ChipCeiling> ceilings;
  for (const double chip : chips) {
    ceilings.push_back(
        {chip, ceiling_figures({chip, options.amounts.initial_balance, options.amounts.goal,
                                options.amounts.max_loss, max_street},
                               options.max_states, pool)});
  }
  return ceilings;
}

const ChipCeiling* ceiling_of_chip(const Advice& advice, double base_unit) {
  for (const ChipCeiling& c : advice.ceilings) {
    if (c.base_unit == base_unit) return &c;
  }
  return nullptr;
}

// How far a choice stands below the ceiling on its bet, a chance from 0 to
// 1; none when that ceiling was not worked out.
std::optional<double> below_ceiling(const Advice& advice, const Choice& c) {
  const ChipCeiling* ceiling = ceiling_of_chip(advice, c.base_unit);
  if (ceiling == nullptr || !ceiling->figures.ten_streets.ceiling) return std::nullopt;
  return ceiling->figures.ten_streets.ceiling->chance - c.odds.won;
}

// That distance in percentage points: "31.39", or "" when that ceiling was
// not worked out.
std::string below_ceiling_text(const Advice& advice, const Choice& c, bool full) {
  const std::optional<double> below = below_ceiling(advice, c);
  return below ? format_percent(*below, full) : "";
}

// A ceiling in a cell of the block above the ranking: "81.08 % (5.00, one
// spin)", "82.45 % (2.00 on a six line)".
std::string ceiling_cell(const CeilingFigure& figure, bool per_street, bool full) {
  if (!figure.ceiling) return "not worked out";
  const Ceiling& c = *figure.ceiling;
  std::string text = format_percent(c.chance, full) + " % (";
  if (c.first_stake == 0) {
    text += c.chance >= 1 ? "goal met" : "no stake fits";
  } else if (per_street) {
    text += format_amount(c.first_stake, full) + ", " +
            (std::abs(c.expected_rounds - 1) < 1e-9
                 ? std::string("one spin")
                 : format_amount(c.expected_rounds, full) + " spins");
  } else {
    text += format_amount(c.first_stake, full) + " on " + std::string(c.first_bet);
  }
  return text + ")";
}

// Whether every line of `text` is at most `width` columns wide.
bool lines_fit(const std::string& text, std::size_t width) {
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    if (columns_of(text.substr(start, end - start)) > width) return false;
    start = end + 1;
  }
  return true;
}

// Above the ranking: the ceilings of each chip and the fair bound.
void print_ceiling_block(const Advice& advice, bool full) {
  if (advice.ceilings.empty()) return;
  std::cout << wrap_words("The best any staking could do with these amounts, on each chip:", 0, 0,
                          help_width())
            << '\n';
  FittedTable table({{"base unit", "", true},
                     {"ten streets (first stake per street)", "ten streets", false},
                     {"any one bet (first stake)", "any one bet", false}});
  for (const ChipCeiling& c : advice.ceilings) {
    table.add_row({format_amount(c.base_unit, full),
                   ceiling_cell(c.figures.ten_streets, true, full),
                   ceiling_cell(c.figures.any_bet, false, full)});
  }
  const std::size_t width = help_width();
  std::string text = table.text(width);
  if (!lines_fit(text, width)) {
    // Too narrow for the table: a wrapped paragraph for each chip.
    text.clear();
    for (const ChipCeiling& c : advice.ceilings) {
      text += wrap_words(format_amount(c.base_unit, full) + ": ten streets " +
                             ceiling_cell(c.figures.ten_streets, true, full) + ", any one bet " +
                             ceiling_cell(c.figures.any_bet, false, full),
                         0, 2, width) +
              '\n';
    }
  }
  std::cout << text
            << wrap_words("A fair game would give " +
                              format_percent(advice.ceilings.front().figures.fair_bound, full) +
                              " %. Below ceiling: the points of percent by which a choice stands "
                              "below the ceiling on its chip's ten streets.",
                          0, 0, width)
            << '\n';
}

// Where the best choice plays one round on average: one bold bet.
std::string one_bet_sentence(const Choice& best) {
  if (std::abs(best.odds.expected_rounds - 1) >= 1e-9) return "";
  return "The first choice plays one round on average: it is one bold bet of " +
         format_amount(best.odds.largest_stake) + " on the ten streets (" +
         format_amount(best.odds.largest_stake / 10) + " per street), not the progression.";
}

Json advice_ceilings_json(const Advice& advice) {
  Json list = Json::array();
  for (const ChipCeiling& c : advice.ceilings) {
    list.push_back({{"base_unit", c.base_unit}, {"ceiling", ceiling_json(c.figures)}});
  }
  return list;
}

// Why a run of `rule` plays no round and ends Tied at once, or "" when it
// plays one (or has met its goal before the first spin).
std::string why_unplayable(const LiveMoneyRule& rule, const LiveOdds& odds) {
  if (odds.largest_level > 0 || odds.tied < 1) return "";
  if (round2(rule.base_unit) > rule.max_street) {
    return "its first stake per street, " + format_amount(rule.base_unit) +
           ", is past the table's limit of " + format_amount(rule.max_street);
  }
  return "its first stake, " + format_amount(10 * rule.base_unit) +
         ", would take the balance below the loss floor";
}

// "2 to 8", "3", "2, 4 to 8": rising progs, runs of three or more joined.
std::string prog_list(const std::vector<long long>& progs) {
  std::string text;
  for (std::size_t i = 0; i < progs.size();) {
    std::size_t j = i;
    while (j + 1 < progs.size() && progs[j + 1] == progs[j] + 1) ++j;
    const auto part = [&](std::size_t k) { return std::to_string(progs[k]); };
    if (!text.empty()) text += ", ";
    if (j >= i + 2) {
      text += part(i) + " to " + part(j);
    } else {
      text += part(i);
      if (j > i) text += ", " + part(j);
    }
    i = j + 1;
  }
  return text;
}

// The figures of a choice as the table prints them: equal texts, one line.
std::string figures_key(const Choice& c, bool full) {
  return format_amount(c.base_unit, full) + ' ' + format_percent(c.odds.won, full) + ' ' +
         format_percent(c.odds.lost, full) + ' ' + format_amount(c.odds.expected_loss, full) + ' ' +
         format_amount(kWheelEdge * c.odds.expected_staked, full) + ' ' +
         format_amount(c.odds.largest_stake, full) + ' ' +
         format_amount(c.odds.expected_rounds, full) + ' ' + c.unplayable;
}

// Groups the sorted choices: by chip and figures, then by the modes each
// prog is played in, so that a line reads "prog 2 to 8, both modes".
std::vector<Group> group_choices(std::vector<Choice>& choices, bool full) {
  std::map<std::string, std::vector<std::size_t>> by_figures;
  std::vector<std::string> order;  // figure keys, in order of their first choice
  for (std::size_t i = 0; i < choices.size(); ++i) {
    const std::string key = figures_key(choices[i], full);
    auto& members = by_figures[key];
    if (members.empty()) order.push_back(key);
    members.push_back(i);
  }
  struct Found {
    std::size_t first;
    Group group;
  };
  std::vector<Found> found;
  for (const std::string& key : order) {
    const std::vector<std::size_t>& members = by_figures[key];
    // Each prog's modes: 1 Agressive, 2 Conservative, 3 both.
    std::map<long long, int> modes_of;
    for (const std::size_t i : members) {
      modes_of[choices[i].prog] |= choices[i].mode == kAgressive ? 1 : 2;
    }
    for (const int modes : {3, 1, 2}) {
      Group group;
      std::vector<long long> progs;
      for (const std::size_t i : members) {
        if (modes_of[choices[i].prog] == modes) group.members.push_back(i);
      }
      if (group.members.empty()) continue;
      for (const auto& [prog, of] : modes_of) {
        if (of == modes) progs.push_back(prog);
      }
      group.progs = prog_list(progs);
      group.modes = modes == 3 ? "both modes" : modes == 1 ? kAgressive : kConservative;
      found.push_back({group.members.front(), std::move(group)});
    }
  }
  std::stable_sort(found.begin(), found.end(),
                   [](const Found& a, const Found& b) { return a.first < b.first; });
  std::vector<Group> groups;
  for (Found& f : found) {
    for (const std::size_t i : f.group.members) choices[i].group = groups.size();
    groups.push_back(std::move(f.group));
  }
  return groups;
}

}  // namespace

Advice rank_choices(const AdviseOptions& options) {
  const double max_street = catalogue_street_limit(options.choice);
  const std::vector<double>& chips = simhost::Catalogue::builtin().get_base_units(
      options.choice.casino, options.choice.table, options.choice.currency);
  // Every rule first, so that amounts it refuses are refused before any work.
  std::vector<std::pair<std::string_view, LiveMoneyRule>> rules;
  const long long least_prog = options.prog.value_or(kLeastAdvisedProg);
  const long long most_prog = options.prog.value_or(kMostAdvisedProg);
  for (const double chip : chips) {
    for (long long prog = least_prog; prog <= most_prog; ++prog) {
      for (const std::string_view mode : {kAgressive, kConservative}) {
        if (options.mode && *options.mode != mode) continue;
        rules.emplace_back(
            mode, live_rule(chip, prog, mode, options.amounts.initial_balance, options.amounts.goal,
                            options.amounts.max_loss, max_street));
      }
    }
  }
  notice_goal_met(options.amounts.goal);
  // One choice after another, each chain spread over the pool: a few large
  // chains take most of the time, and a task per choice would leave them to
  // one thread each. The chain's answer is the same on any number of
  // threads, and so is the advice.
  std::vector<std::optional<LiveOdds>> odds(rules.size());
  std::vector<std::string> refusals(rules.size());
  {
    parallel::ThreadPool pool(options.threads.threads);
    ProgressLine progress(std::cerr, standard_error_display());
    const LiveOddsOptions chain{options.max_states, pool_for_each(pool), false};
    for (std::size_t i = 0; i < rules.size(); ++i) {
      try {
        odds[i] = live_odds(rules[i].second, chain);
      } catch (const TooManyStates& refusal) {
        refusals[i] = refusal.what();
      }
      progress.show(
          [&] { return "orvanta: advise: " + count_text("choices", i + 1, rules.size()); });
    }
    progress.finish(
        [&] { return "orvanta: advise: " + count_text("choices", rules.size(), rules.size()); });
  }
  Advice advice;
  std::vector<Choice> unplayable;
  for (std::size_t i = 0; i < rules.size(); ++i) {
    const auto& [mode, rule] = rules[i];
    if (!odds[i]) {
      advice.refused.push_back({rule.base_unit, rule.prog, std::string(mode), refusals[i]});
      continue;
    }
    Choice choice{rule.base_unit, rule.prog, std::string(mode), *odds[i],
                  why_unplayable(rule, *odds[i])};
    (choice.unplayable.empty() ? advice.choices : unplayable).push_back(std::move(choice));
  }
  // The best chance first; between equal chances the cheaper choice.
  std::stable_sort(advice.choices.begin(), advice.choices.end(),
                   [](const Choice& a, const Choice& b) {
                     if (a.odds.won != b.odds.won) return a.odds.won > b.odds.won;
                     return a.odds.expected_loss < b.odds.expected_loss;
                   });
  for (Choice& c : unplayable) advice.choices.push_back(std::move(c));
  advice.groups = group_choices(advice.choices, options.output.full_precision);
  advice.ceilings = chip_ceilings(options, chips, max_street);
  return advice;
}

namespace {

bool playable(const Advice& advice) {
  return !advice.choices.empty() && advice.choices.front().unplayable.empty();
}

// Whether the edge sentence has a loss to speak of: the best choice stakes
// something (not when every run has met its goal before a round).
bool stakes(const Advice& advice) {
  return playable(advice) && advice.choices.front().odds.expected_staked > 0;
}

// The notice on stderr beside the refused choices of the plain table.
std::string refused_sentence(const AdviseOptions& options, std::size_t refused) {
  return std::to_string(refused) + " choice" + (refused == 1 ? " was" : "s were") +
         " refused: each run has more than " + std::to_string(options.max_states) +
         " states (--max-states)";
}

// The plain truth beside the ranking, with the figure for the first choice.
std::string edge_sentence(const Choice& best) {
  return "Every choice loses money on average: the wheel keeps 1 in 37 (" +
         format_percentage(100 * kWheelEdge) +
         " %) of every amount staked, so the first choice, which " + "stakes " +
         format_amount(best.odds.expected_staked) + " in a run on average, is expected " +
         "to lose about " + format_amount(kWheelEdge * best.odds.expected_staked) + ".";
}

// "prog 3, Conservative" or "prog 2 to 8, both modes".
std::string group_label(const Group& group) { return "prog " + group.progs + ", " + group.modes; }

// The answer, the last line: the best choice, or why there is none.
std::string best_sentence(const Advice& advice, bool full) {
  if (!playable(advice)) {
    if (advice.choices.empty()) return "Best: none: every choice was refused (--max-states)";
    return "Best: none: no choice can be played";
  }
  const Choice& best = advice.choices.front();
  return "Best: base unit " + format_amount(best.base_unit, full) + ", " +
         group_label(advice.groups[best.group]) + ": " + format_percent(best.odds.won, full) +
         " % to reach the goal, expected loss " + format_amount(best.odds.expected_loss, full);
}

// Whether the expected loss and the edge times the amount staked print
// differently for some playable choice: on a fair wheel the two are the
// same, and the column would say nothing new.
bool edge_column_tells(const Advice& advice, bool full) {
  for (const Choice& c : advice.choices) {
    if (c.unplayable.empty() && format_amount(c.odds.expected_loss, full) !=
                                    format_amount(kWheelEdge * c.odds.expected_staked, full)) {
      return true;
    }
  }
  return false;
}

void print_table(const AdviseOptions& options, const Advice& advice) {
  const bool full = options.output.full_precision;
  print_ceiling_block(advice, full);
  const bool edge = edge_column_tells(advice, full);
  std::vector<TableColumn> columns = {{"rank", "", true},
                                      {"base unit", "", true},
                                      {"prog", "", false},
                                      {"mode", "", false},
                                      {"goal reached", "", true},
                                      {"lost", "", true},
                                      {"expected loss", "exp. loss", true}};
  if (edge) columns.push_back({"edge x staked", "", true});
  columns.push_back({"largest stake", "max. stake", true});
  columns.push_back({"expected rounds", "exp. rounds", true});
  columns.push_back({"below ceiling", "below ceil.", true});
  FittedTable table(std::move(columns));
  int rank = 0;
  for (const Group& g : advice.groups) {
    const Choice& c = advice.choices[g.members.front()];
    if (!c.unplayable.empty()) {
      table.add_row({"-", format_amount(c.base_unit, full), g.progs, g.modes},
                    "cannot be played: " + c.unplayable);
      continue;
    }
    std::vector<std::string> cells = {std::to_string(++rank),
                                      format_amount(c.base_unit, full),
                                      g.progs,
                                      g.modes,
                                      format_percent(c.odds.won, full) + " %",
                                      format_percent(c.odds.lost, full) + " %",
                                      format_amount(c.odds.expected_loss, full)};
    if (edge) cells.push_back(format_amount(kWheelEdge * c.odds.expected_staked, full));
    cells.push_back(format_amount(c.odds.largest_stake, full));
    cells.push_back(format_amount(c.odds.expected_rounds, full));
    cells.push_back(below_ceiling_text(advice, c, full));
    table.add_row(std::move(cells));
  }
  for (const Refusal& r : advice.refused) {
    table.add_row({"-", format_amount(r.base_unit, full), std::to_string(r.prog), r.mode},
                  "refused: more than " + std::to_string(options.max_states) + " states");
  }
  std::cout << table.text(help_width());
  std::cout.flush();
  if (!advice.refused.empty()) {
    std::cerr << "orvanta: " << refused_sentence(options, advice.refused.size()) << '\n';
  }
  if (stakes(advice)) std::cout << edge_sentence(advice.choices.front()) << '\n';
  if (playable(advice) && !one_bet_sentence(advice.choices.front()).empty()) {
    std::cout << one_bet_sentence(advice.choices.front()) << '\n';
  }
  std::cout << best_sentence(advice, full) << '\n';
}

void print_advice_json(const AdviseOptions& options, const Advice& advice) {
  const std::vector<Choice>& choices = advice.choices;
  Json list = Json::array();
  int rank = 0;
  for (const Choice& c : choices) {
    list.push_back({{"rank", ++rank},
                    {"base_unit", c.base_unit},
                    {"prog", c.prog},
                    {"mode", c.mode},
                    {"playable", c.unplayable.empty()},
                    {"group", c.group},
                    {"won", 100 * c.odds.won},
                    {"lost", 100 * c.odds.lost},
                    {"tied", 100 * c.odds.tied},
                    {"table_limit", 100 * c.odds.table_limit},
                    {"expected_final_balance", json_number(c.odds.expected_final_balance)},
                    {"expected_loss", json_number(c.odds.expected_loss)},
                    {"expected_rounds", json_number(c.odds.expected_rounds)},
                    {"expected_staked", json_number(c.odds.expected_staked)},
                    {"edge_times_staked", json_number(kWheelEdge * c.odds.expected_staked)},
                    {"largest_stake", json_number(c.odds.largest_stake)}});
    const std::optional<double> below = below_ceiling(advice, c);
    list.back()["below_ceiling"] = below ? Json(100 * *below) : Json();
  }
  Json groups = Json::array();
  for (const Group& g : advice.groups) {
    const Choice& first = choices[g.members.front()];
    Json members = Json::array();
    for (const std::size_t i : g.members) {
      members.push_back({{"prog", choices[i].prog}, {"mode", choices[i].mode}});
    }
    groups.push_back({{"base_unit", first.base_unit},
                      {"label", group_label(g)},
                      {"members", members},
                      {"playable", first.unplayable.empty()},
                      {"reason", first.unplayable.empty() ? Json() : Json(first.unplayable)},
                      {"won", 100 * first.odds.won},
                      {"expected_loss", json_number(first.odds.expected_loss)}});
  }
  Json refused = Json::array();
  for (const Refusal& r : advice.refused) {
    refused.push_back(
        {{"base_unit", r.base_unit}, {"prog", r.prog}, {"mode", r.mode}, {"reason", r.reason}});
  }
  Json inputs = options.amounts.to_json(false);
  options.choice.add_json(inputs);
  inputs["max_states"] = options.max_states;
  if (options.prog) inputs["prog"] = *options.prog;
  if (options.mode) inputs["mode"] = *options.mode;
  // The fields the advice has always had, and those every answer has.
  const Json answer = {{"version", 1},
                       {"command", "advise"},
                       {"inputs", inputs},
                       {"seed", nullptr},
                       {"answer", list.empty() ? Json() : list.front()},
                       {"best", best_sentence(advice, options.output.full_precision)},
                       {"casino", options.choice.casino},
                       {"table", options.choice.table},
                       {"currency", options.choice.currency},
                       {"initial_balance", json_number(options.amounts.initial_balance)},
                       {"goal", json_number(options.amounts.goal)},
                       {"max_loss", json_number(options.amounts.max_loss)},
                       {"max_street", json_number(catalogue_street_limit(options.choice))},
                       {"wheel_edge", 100 * kWheelEdge},
                       {"note", stakes(advice) ? edge_sentence(choices.front()) : ""},
                       {"choices", list},
                       {"groups", groups},
                       {"refused", refused},
                       {"ceilings", advice_ceilings_json(advice)},
                       {"one_bet", playable(advice) && !one_bet_sentence(choices.front()).empty()
                                       ? Json(one_bet_sentence(choices.front()))
                                       : Json()}};
  orvanta::cli::print_json(answer);
}

}  // namespace

void add_advise_command(CLI::App& app, Action& run) {
  auto* command = app.add_subcommand(
      "advise",
      "Rank every chip of the table with prog 2 to 8 in both modes (or the --prog and --mode "
      "given) by the exact chance that a live run reaches its goal, with the chance that it is "
      "lost, its expected loss and the largest stake it can ask for; choices with the same "
      "figures share a line, the table fits the terminal's width (COLUMNS when set, else 80 "
      "off a terminal), and the last line is the best choice; above the ranking, the best that "
      "any staking of each chip's ten streets or of any one bet could do, and beside each "
      "choice how far it stands below the first");
  auto options = std::make_shared<AdviseOptions>();
  options->amounts.add_to(*command, false);
  options->choice.add_to(*command);
  add_max_states_option(*command, options->max_states,
                        "Refuse a choice whose run has more states than this");
  command
      ->add_option("--prog", options->prog,
                   "Rank this progression factor alone, in place of 2 to 8")
      ->check(prog_number());
  command->add_option("--mode", options->mode, "Rank this betting mode alone, in place of both")
      ->transform(mode_choice());
  options->threads.add_to(*command);
  options->output.add_to(*command);
  command->callback([=, &run] {
    options->amounts.check_balance_range();
    run = [=] {
      const Advice advice = rank_choices(*options);
      if (options->output.json) {
        print_advice_json(*options, advice);
      } else {
        print_table(*options, advice);
      }
    };
  });
}

}  // namespace orvanta::cli
