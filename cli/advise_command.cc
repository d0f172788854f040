// orvanta advise: every chip of a table with every prog from 2 to 8 in both
// modes, ranked by the exact chance that a live run reaches its goal, with
// its expected loss beside it, as a table or as JSON.

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "cli/amount_format.h"
#include "cli/amounts.h"
#include "cli/commands.h"
#include "cli/json_answer.h"
#include "cli/live_rule_options.h"
#include "cli/odds_command.h"
#include "cli/output_options.h"
#include "cli/table_choice.h"
#include "cli/whole_number.h"
#include "simhost/catalogue.h"
#include "strategy/estimation/live_odds.h"
#include "strategy/rules/bet_sizing.h"

namespace orvanta::cli {

namespace {

constexpr long long kLeastProg = 2;
constexpr long long kMostProg = 8;

struct AdviseOptions {
  Amounts amounts;
  TableChoice choice;
  OutputOptions output;
  std::uint64_t max_states = kDefaultLiveMaxStates;
};

struct Choice {
  double base_unit;
  long long prog;
  std::string mode;
  LiveOdds odds;
};

// A choice whose run has more states than --max-states allows, and why.
struct Refusal {
  double base_unit;
  long long prog;
  std::string mode;
  std::string reason;
};

// The choices that fit, best first, and those refused, in the table's
// order of chips, progs and modes.
struct Advice {
  std::vector<Choice> choices;
  std::vector<Refusal> refused;
};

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
  Advice advice;
  for (const auto& [mode, rule] : rules) {
    try {
      advice.choices.push_back(
          {rule.base_unit, rule.prog, std::string(mode), live_odds(rule, options.max_states)});
    } catch (const std::length_error& refusal) {
      advice.refused.push_back({rule.base_unit, rule.prog, std::string(mode), refusal.what()});
    }
  }
  // The best chance first; between equal chances the cheaper choice.
  std::stable_sort(advice.choices.begin(), advice.choices.end(),
                   [](const Choice& a, const Choice& b) {
                     if (a.odds.won != b.odds.won) return a.odds.won > b.odds.won;
                     return a.odds.expected_loss < b.odds.expected_loss;
                   });
  return advice;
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

void print_table(const AdviseOptions& options, const Advice& advice) {
  const std::vector<Choice>& choices = advice.choices;
  std::cout << "rank  base unit  prog  mode          goal reached  expected loss  "
               "edge x staked  expected rounds\n";
  const bool full = options.output.full_precision;
  int rank = 0;
  for (const Choice& c : choices) {
    char line[240];
    std::snprintf(line, sizeof line, "%4d  %9s  %4lld  %-12s  %10s %%  %13s  %13s  %15s\n", ++rank,
                  format_amount(c.base_unit, full).c_str(), c.prog, c.mode.c_str(),
                  format_percent(c.odds.won, full).c_str(),
                  format_amount(c.odds.expected_loss, full).c_str(),
                  format_amount(kWheelEdge * c.odds.expected_staked, full).c_str(),
                  format_amount(c.odds.expected_rounds, full).c_str());
    std::cout << line;
  }
  for (const Refusal& r : advice.refused) {
    char line[240];
    std::snprintf(line, sizeof line, "   -  %9s  %4lld  %-12s  refused: more than %llu states\n",
                  format_amount(r.base_unit, full).c_str(), r.prog, r.mode.c_str(),
                  static_cast<unsigned long long>(options.max_states));
    std::cout << line;
  }
  if (!advice.refused.empty()) {
    std::cerr << "orvanta: " << refused_sentence(options, advice.refused.size()) << '\n';
  }
  if (!choices.empty()) std::cout << edge_sentence(choices.front()) << '\n';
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
                    {"won", c.odds.won},
                    {"lost", c.odds.lost},
                    {"tied", c.odds.tied},
                    {"table_limit", c.odds.table_limit},
                    {"expected_final_balance", c.odds.expected_final_balance},
                    {"expected_loss", c.odds.expected_loss},
                    {"expected_rounds", c.odds.expected_rounds},
                    {"expected_staked", c.odds.expected_staked},
                    {"edge_times_staked", kWheelEdge * c.odds.expected_staked},
                    {"largest_stake", c.odds.largest_stake}});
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
  const Json answer = {{"command", "advise"},
                       {"inputs", inputs},
                       {"seed", nullptr},
                       {"answer", list.empty() ? Json() : list.front()},
                       {"casino", options.choice.casino},
                       {"table", options.choice.table},
                       {"currency", options.choice.currency},
                       {"initial_balance", options.amounts.initial_balance},
                       {"goal", options.amounts.goal},
                       {"max_loss", options.amounts.max_loss},
                       {"max_street", catalogue_street_limit(options.choice)},
                       {"wheel_edge", kWheelEdge},
                       {"note", choices.empty() ? "" : edge_sentence(choices.front())},
                       {"choices", list},
                       {"refused", refused}};
  orvanta::cli::print_json(answer);
}

}  // namespace

void add_advise_command(CLI::App& app, Action& run) {
  auto* command = app.add_subcommand(
      "advise",
      "Rank every chip of the table with prog 2 to 8 in both modes by the exact chance that a "
      "live run reaches its goal, with the expected loss of each");
  auto options = std::make_shared<AdviseOptions>();
  options->amounts.add_to(*command, false);
  options->choice.add_to(*command);
  command
      ->add_option("--max-states", options->max_states,
                   "Refuse a choice whose run has more states than this")
      ->capture_default_str()
      ->check(whole_number(1, std::numeric_limits<std::uint64_t>::max()));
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
