// The options that choose the live money rule for `orvanta odds` and
// `orvanta percentage` (--prog, --mode and the table), and what those
// commands answer for it: the exact odds, or the sampled percentage with
// its Wilson interval.

#ifndef ORVANTA_CLI_LIVE_RULE_OPTIONS_H_
#define ORVANTA_CLI_LIVE_RULE_OPTIONS_H_

#include <CLI/CLI.hpp>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "cli/amounts.h"
#include "cli/json_answer.h"
#include "cli/output_options.h"
#include "cli/table_choice.h"
#include "cli/wheel_options.h"
#include "parallel/thread_pool.h"
#include "strategy/estimation/live_odds.h"

namespace orvanta::cli {

struct LiveRuleOptions {
  std::optional<long long> prog;
  std::string mode = "Agressive";
  TableChoice choice;

  // --prog, --mode, --casino, --table and --currency; --mode and the table
  // need --prog.
  void add_to(CLI::App& command);
};

// --mode's check, for every subcommand that takes it: Agressive or
// Conservative, as the strategy spells them; the English spelling
// "Aggressive" is taken as Agressive, and said so once (keep_notice); a
// near miss is refused with the mode meant ("did you mean Conservative?").
CLI::Validator mode_choice();

// The mode's English spelling, which the command takes as Agressive.
inline constexpr std::string_view kAggressiveInEnglish = "Aggressive";

// The text of the host's settings file with the mode's English spelling
// ("option_menu_mode": "Aggressive") as the strategy spells it, told on
// standard error the first time; any other text as it is.
std::string with_mode_as_spelled(const std::string& settings_text);

// The table's limit on the stake per street (max_bets position 2), from
// the catalogue.
double catalogue_street_limit(const TableChoice& choice);

// Refuses a base unit that is not one of the table's chips, with
// std::invalid_argument naming them.
void check_table_chip(const TableChoice& choice, double base_unit);

// The live rule of a run with these amounts on the chosen table.
LiveMoneyRule chosen_live_rule(const LiveRuleOptions& options, const Amounts& amounts,
                               double base_unit);

// The inputs of a JSON answer for the live rule: the amounts, prog, mode,
// the table and its limit per street.
Json live_rule_inputs(const LiveRuleOptions& options, const Amounts& amounts,
                      const LiveMoneyRule& rule);

// What `orvanta odds` may add to the odds of a run: the odds within a
// number of rounds (--max-rounds; 0: none) and, for the live rule, the
// depth of its losing runs (--depth).
struct LiveOddsExtras {
  long long max_rounds = 0;
  bool depth = false;
};

// `orvanta odds --prog`: the exact odds of the live rule, worked out on
// `pool`; prints the chance of "Won" in percent last, or the JSON answer.
// With `sessions` above 0, also the total result of that many runs, and the
// chance of ending ahead last instead; with extras.max_rounds, the odds
// within that many rounds, and the chance of "Won" within them last.
void print_live_odds(const LiveRuleOptions& options, const Amounts& amounts,
                     std::uint64_t max_states, long long sessions, const OutputOptions& output,
                     parallel::ThreadPool& pool, const LiveOddsExtras& extras = {});

// `orvanta percentage --prog`: kRepetitions live runs of the money path on
// the chosen wheel; prints the percentage of "Won" alone, or the JSON
// answer; the rule and the interval are notices on stderr.
void print_live_percentage(const LiveRuleOptions& options, const Amounts& amounts,
                           const WheelOptions& wheel, const OutputOptions& output);

}  // namespace orvanta::cli

#endif  // ORVANTA_CLI_LIVE_RULE_OPTIONS_H_
