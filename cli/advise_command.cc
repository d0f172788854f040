// orvanta advise: every chip of a table with every prog from 2 to 8 in both
// modes, ranked by the exact chance that a live run reaches its goal, with
// its expected loss beside it, as a table or as JSON. Choices with the same
// chip and the same figures share a line; choices whose run cannot play a
// round are marked so; the last line names the best choice.

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <iostream>
#include <limits>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "cli/amount_format.h"
#include "cli/amounts.h"
#include "cli/commands.h"
#include "cli/goal_notice.h"
#include "cli/json_answer.h"
#include "cli/live_rule_options.h"
#include "cli/notices.h"
#include "cli/odds_command.h"
#include "cli/output_options.h"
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

constexpr long long kLeastProg = 2;
constexpr long long kMostProg = 8;

struct AdviseOptions {
  Amounts amounts;
  TableChoice choice;
  ThreadsOption threads;
  OutputOptions output;
  std::uint64_t max_states = kDefaultLiveMaxStates;
};

struct Choice {
  double base_unit;
  long long prog;
  std::string mode;
  LiveOdds odds;
  // Why no round of its run can be played; empty when one can.
  std::string unplayable;
  std::size_t group = 0;  // its line among Advice::groups
};

// A choice whose run has more states than --max-states allows, and why.
struct Refusal {
  double base_unit;
  long long prog;
  std::string mode;
  std::string reason;
};

// Choices of one chip with the same figures as printed (in full precision:
// exactly the same), played in the same modes: one line of the table.
struct Group {
  std::vector<std::size_t> members;  // in Advice::choices, best first
  std::string progs;                 // "2 to 8", "3", "2, 4 to 8"
  std::string modes;                 // "Agressive", "Conservative", "both modes"
};

// The choices that fit, the playable ones best first and then those that
// cannot be played, their groups in that order, and the refused ones, in
// the table's order of chips, progs and modes.
struct Advice {
  std::vector<Choice> choices;
  std::vector<Group> groups;
  std::vector<Refusal> refused;
};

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
         format_amount(c.odds.expected_loss, full) + ' ' +
         format_amount(kWheelEdge * c.odds.expected_staked, full) + ' ' +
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

Advice rank_choices(const AdviseOptions& options) {
  const double max_street = catalogue_street_limit(options.choice);
  const std::vector<double>& chips = simhost::Catalogue::builtin().get_base_units(
      options.choice.casino, options.choice.table, options.choice.currency);
  // Every rule first, so that amounts it refuses are refused before any work.
  std::vector<std::pair<std::string_view, LiveMoneyRule>> rules;
  for (const double chip : chips) {
    for (long long prog = kLeastProg; prog <= kMostProg; ++prog) {
      for (const std::string_view mode : {kAgressive, kConservative}) {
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
    ProgressLine progress(std::cerr, notices_on_terminal());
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
  return advice;
}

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

void print_table(const AdviseOptions& options, const Advice& advice) {
  const bool full = options.output.full_precision;
  std::size_t prog_width = 4;
  for (const Group& g : advice.groups) prog_width = std::max(prog_width, g.progs.size());
  const int width = static_cast<int>(prog_width);
  std::printf(
      "rank  base unit  %-*s  mode          goal reached  expected loss  edge x staked  "
      "expected rounds\n",
      width, "prog");
  int rank = 0;
  for (const Group& g : advice.groups) {
    const Choice& c = advice.choices[g.members.front()];
    if (!c.unplayable.empty()) {
      std::printf("   -  %9s  %-*s  %-12s  cannot be played: %s\n",
                  format_amount(c.base_unit, full).c_str(), width, g.progs.c_str(), g.modes.c_str(),
                  c.unplayable.c_str());
      continue;
    }
    std::printf("%4d  %9s  %-*s  %-12s  %10s %%  %13s  %13s  %15s\n", ++rank,
                format_amount(c.base_unit, full).c_str(), width, g.progs.c_str(), g.modes.c_str(),
                format_percent(c.odds.won, full).c_str(),
                format_amount(c.odds.expected_loss, full).c_str(),
                format_amount(kWheelEdge * c.odds.expected_staked, full).c_str(),
                format_amount(c.odds.expected_rounds, full).c_str());
  }
  for (const Refusal& r : advice.refused) {
    std::printf("   -  %9s  %-*lld  %-12s  refused: more than %llu states\n",
                format_amount(r.base_unit, full).c_str(), width, r.prog, r.mode.c_str(),
                static_cast<unsigned long long>(options.max_states));
  }
  std::fflush(stdout);
  if (!advice.refused.empty()) {
    std::cerr << "orvanta: " << refused_sentence(options, advice.refused.size()) << '\n';
  }
  if (stakes(advice)) std::cout << edge_sentence(advice.choices.front()) << '\n';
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
                       {"refused", refused}};
  orvanta::cli::print_json(answer);
}

}  // namespace

void add_advise_command(CLI::App& app, Action& run) {
  auto* command = app.add_subcommand(
      "advise",
      "Rank every chip of the table with prog 2 to 8 in both modes by the exact chance that a "
      "live run reaches its goal, with the expected loss of each; choices with the same figures "
      "share a line, and the last line is the best choice");
  auto options = std::make_shared<AdviseOptions>();
  options->amounts.add_to(*command, false);
  options->choice.add_to(*command);
  command
      ->add_option("--max-states", options->max_states,
                   "Refuse a choice whose run has more states than this")
      ->capture_default_str()
      ->check(whole_number(1, std::numeric_limits<std::uint64_t>::max()));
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
