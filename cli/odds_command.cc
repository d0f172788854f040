// orvanta odds: the exact chance that a simulated run reaches its goal, with
// the expected loss, the expected number of spins and the largest stake.

#include <cmath>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "cli/amount_format.h"
#include "cli/amounts.h"
#include "cli/ceiling_figures.h"
#include "cli/commands.h"
#include "cli/exact_odds_json.h"
#include "cli/json_answer.h"
#include "cli/live_rule_options.h"
#include "cli/max_states_option.h"
#include "cli/notices.h"
#include "cli/odds_with_progress.h"
#include "cli/odds_within_rounds.h"
#include "cli/output_options.h"
#include "cli/stake_depth_answer.h"
#include "cli/threads_option.h"
#include "cli/whole_number.h"
#include "strategy/estimation/round_limited_odds.h"
#include "strategy/estimation/session_totals.h"

namespace orvanta::cli {

namespace {

struct OddsOptions {
  Amounts amounts;
  ThreadsOption threads;
  std::uint64_t max_states = kDefaultMaxStates;
  long long sessions = 0;  // 0: one run
  LiveOddsExtras extras;   // --max-rounds, --depth
  OutputOptions output;
};

// The odds as the command prints them: each figure on a line of its own,
// the ceilings after them, and the chance of the goal in percent last
// (the chance within the rounds where they are limited).
void print_odds(const ExactOdds& odds, const CeilingFigures& ceilings,
                const std::optional<RoundLimitedOdds>& within, bool full) {
  // The same words as the live rule's figures: a run is won or lost, a spin
  // is a round.
  std::cout << "Won:                       " << format_percent(odds.goal_probability, full)
            << " %\n"
            << "Lost:                      " << format_percent(odds.floor_probability, full)
            << " %\n"
            << "expected final balance:    " << format_amount(odds.expected_final_balance, full)
            << '\n'
            << "expected loss:             " << format_amount(odds.expected_loss, full) << '\n'
            << "expected rounds:           " << format_amount(odds.expected_spins, full) << '\n'
            << "largest stake:             " << format_amount(odds.largest_stake, full);
  if (odds.largest_level > 0) std::cout << " (level " << odds.largest_level << ')';
  std::cout << '\n'
            << "states:                    " << odds.states << " in " << odds.series << " series\n";
  if (within) print_odds_within_rounds(*within, false, full);
  print_ceiling_lines(ceilings, full);
  std::cout << format_percent(within ? within->won.chance : odds.goal_probability, full) << '\n';
}

}  // namespace

void add_odds_command(CLI::App& app, Action& run) {
  auto* command = app.add_subcommand(
      "odds",
      "Work out exactly the chance that a simulated run reaches its goal on a fair single-zero "
      "wheel, with the expected loss and the expected number of spins, then the best chance "
      "that any staking of the same ten streets (whole base units, within the table's limit "
      "per street) or of any one bet of the wheel (limited by the balance alone: the "
      "catalogue gives only a limit per street) could reach, and a fair game's: prints the "
      "chance in percent last");
  auto options = std::make_shared<OddsOptions>();
  options->amounts.add_to(*command);
  auto live = std::make_shared<LiveRuleOptions>();
  live->add_to(*command);
  live->choice.add_chip_check(*command, options->amounts.base_unit, command->get_option("--prog"));
  add_max_states_option(*command, options->max_states,
                        "Refuse runs with more states (balance, high-water mark, level) than this");
  // The described rule's exact odds give the chance of each end of a run,
  // not the distribution of its final balance, which the total of several
  // sessions is convolved from: only the live rule's do.
  command
      ->add_option("--sessions", options->sessions,
                   "The total result of this many runs with the same settings, a session a day: "
                   "the chance of ending ahead, the expected total and its percentiles, exactly "
                   "(needs --prog)")
      ->check(whole_number(1, static_cast<std::uint64_t>(kMaxSessions)))
      ->needs(command->get_option("--prog"));
  add_max_rounds_option(*command, options->extras.max_rounds)
      ->excludes(command->get_option("--sessions"));
  add_depth_option(*command, options->extras.depth, command->get_option("--prog"));
  options->threads.add_to(*command);
  options->output.add_to(*command);
  command->callback([=, &run] {
    options->amounts.check_balance_range();
    run = [=] {
      parallel::ThreadPool pool(options->threads.threads);
      if (live->prog) {
        return print_live_odds(*live, options->amounts, options->max_states, options->sessions,
                               options->output, pool, options->extras);
      }
      const Amounts& amounts = options->amounts;
      const RunLimits limits(amounts.base_unit, amounts.initial_balance, amounts.goal,
                             amounts.max_loss);
      const ExactOdds odds = exact_odds_with_progress(limits, options->max_states, "", pool);
      const long long max_rounds = options->extras.max_rounds;
      std::optional<RoundLimitedOdds> within;
      if (max_rounds > 0) {
        RoundsProgress progress(max_rounds);
        within = round_limited_odds(limits, max_rounds, options->max_states, progress.fn());
        progress.finish();
      }
      // The described rule knows no limit per street.
      const CeilingFigures ceilings = ceiling_figures(
          {limits.base_unit, limits.initial_balance, limits.goal, limits.max_loss, HUGE_VAL},
          options->max_states, pool);
      const bool full = options->output.full_precision;
      if (!options->output.json) return print_odds(odds, ceilings, within, full);
      Json inputs = amounts.to_json();
      inputs["max_states"] = options->max_states;
      if (within) inputs["max_rounds"] = max_rounds;
      Json answer = {{"version", 1},
                     {"command", "odds"},
                     {"inputs", inputs},
                     {"seed", nullptr},
                     {"answer", 100 * (within ? within->won.chance : odds.goal_probability)},
                     {"exact", exact_odds_json(odds)},
                     {"ceiling", ceiling_json(ceilings)}};
      if (within) answer["within_rounds"] = odds_within_rounds_json(*within, false);
      print_json(answer);
    };
  });
}

}  // namespace orvanta::cli
