// orvanta optimal-base-unit: the table's chip with the best success
// percentage, sampled on the embedded host's wheel, or with --exact ranked
// by each chip's exact chance on a fair wheel.

#include <cstdint>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>

#include "cli/amount_format.h"
#include "cli/amounts.h"
#include "cli/commands.h"
#include "cli/exact_odds_json.h"
#include "cli/json_answer.h"
#include "cli/max_states_option.h"
#include "cli/notices.h"
#include "cli/odds_with_progress.h"
#include "cli/output_options.h"
#include "cli/sampled_interval.h"
#include "cli/table_choice.h"
#include "cli/threads_option.h"
#include "cli/wheel_options.h"
#include "parallel/estimates.h"
#include "parallel/thread_pool.h"
#include "simhost/catalogue.h"
#include "strategy/estimation/exact_base_unit_ranking.h"
#include "strategy/estimation/optimal_base_unit.h"
#include "strategy/estimation/simulated_run.h"
#include "strategy/rules/errors.h"

namespace orvanta::cli {

namespace {

// What --exact and --max-states set. The limit is read on the exact path alone; a sampled search
// ignores it.
struct ExactChoice {
  bool exact = false;
  std::uint64_t max_states = kDefaultMaxStates;
};

// "5.00 81.08": the chip and its percentage, the answer of the search.
std::string best_line(const OptimalBaseUnit& best, bool full) {
  return format_amount(best.base_unit, full) + ' ' + format_percentage(best.percentage, full);
}

// "cannot be played: the base unit, 20.00, is above the goal of 10.00": a
// chip the search leaves out, worded as advise words a choice it cannot
// play.
std::string cannot_be_played(double base_unit, const Amounts& amounts, bool full) {
  const auto above = [&](const char* what, double limit) {
    return "cannot be played: the base unit, " + format_amount(base_unit, full) +
           ", is above the " + what + " of " + format_amount(limit, full);
  };
  // The first limit exceeded is the one named: a chip of 20 against a goal of 10 and a balance of
  // 15 is reported as above the goal. The loss limit is the remaining case and is not compared, so
  // call this just for a chip that has been found unplayable.
  if (base_unit > amounts.goal) return above("goal", amounts.goal);
  if (base_unit > amounts.initial_balance) return above("initial balance", amounts.initial_balance);
  return above("loss limit", amounts.max_loss);
}

Json best_json(const OptimalBaseUnit& best) {
  return {{"base_unit", best.base_unit}, {"percentage", best.percentage}, {"index", best.index}};
}

// The table's chips ranked by their exact chance of reaching the goal, each
// with its expected loss, as notices; the answer is the first chip with the
// highest chance and that chance in percent.
void print_exact_ranking(ChipValues& table, const Amounts& amounts, std::uint64_t max_states,
                         const TableChoice& choice, const OutputOptions& output,
                         parallel::ThreadPool& pool) {
  // The ranking calls back with a chip's run limits to get its odds. The chip's index is not
  // needed here, since the base unit in the limits is enough to name the chip in the progress
  // report and in a refusal.
  const ExactBaseUnitRanking ranking = rank_table_base_units_exactly(
      table, notice_console(), amounts.initial_balance, amounts.goal, amounts.max_loss,
      [max_states, &pool](std::size_t, const RunLimits& limits) {
        const std::string name = "base unit " + format_amount(limits.base_unit);
        try {
          return exact_odds_with_progress(limits, max_states, name, pool);
        } catch (const TooManyStates& error) {
          // Thrown again as the same type, so a handler for TooManyStates still matches, with the
          // chip's name in front to show which of the table's chips went over the limit.
          throw TooManyStates(name + ": " + error.what());
        }
      });
  if (output.json) {
    Json chips = Json::array();
    // A chip without odds stays in the list, with "allowed" false and "exact" null, so a reader
    // sees the whole ranking and not just the playable chips.
    for (const RankedBaseUnit& chip : ranking.ranked) {
      chips.push_back({{"base_unit", chip.base_unit},
                       {"index", chip.index},
                       {"allowed", chip.odds.has_value()},
                       {"exact", chip.odds ? exact_odds_json(*chip.odds) : Json()}});
    }
    Json inputs = amounts.to_json(false);
    choice.add_json(inputs);
    inputs["exact"] = true;
    inputs["max_states"] = max_states;
    // The seed is null because the exact ranking draws no spins.
    print_json({{"command", "optimal-base-unit"},
                {"inputs", inputs},
                {"seed", nullptr},
                {"answer", best_json(ranking.best)},
                {"chips", chips}});
    return;
  }
  const bool full = output.full_precision;
  // Counts playable chips only. A chip without odds is shown with "-." and uses up no number, so
  // two playable chips and one unplayable one print as 1, 2 and a dash.
  int rank = 0;
  for (const RankedBaseUnit& chip : ranking.ranked) {
    if (!chip.odds) {
      std::cerr << "  -. base unit " << format_amount(chip.base_unit, full) << ": "
                << cannot_be_played(chip.base_unit, amounts, full) << '\n';
      continue;
    }
    // The odds hold a chance from 0 to 1, hence format_percent; the percentage in an
    // OptimalBaseUnit is already out of 100 and goes through format_percentage.
    std::cerr << "  " << ++rank << ". base unit " << format_amount(chip.base_unit, full)
              << ": goal reached " << format_percent(chip.odds->goal_probability, full)
              << " %, expected loss " << format_amount(chip.odds->expected_loss, full) << '\n';
  }
  // The ranking above goes to stderr, so in text mode stdout gets this one line from here and a
  // script can read it directly.
  std::cout << best_line(ranking.best, full) << '\n';
}

// The search over the table's chips by sampled runs on the chosen wheel:
// each chip's percentage as a notice, the answer the first chip with the
// highest. A seed gives every chip's runs their own streams, all chips'
// runs spread over the threads together; given pockets are one sequence,
// played chip after chip.
void print_sampled_search(ChipValues& table, const Amounts& amounts, const WheelOptions& wheel,
                          const TableChoice& choice, const OutputOptions& output,
                          parallel::ThreadPool& pool) {
  const bool full = output.full_precision;
  Json chips = Json::array();
  OptimalBaseUnit best{};
  // Both searches below report their chips through this one function, so seeded and given spins
  // produce the same notices and the same JSON entries. In JSON mode it collects and prints
  // nothing. An unplayable chip gets a null interval there, and in text the reason in place of a
  // percentage.
  const auto tell = [&](std::size_t index, double base_unit, double percentage, bool allowed) {
    if (output.json) {
      chips.push_back({{"base_unit", base_unit},
                       {"index", index},
                       {"allowed", allowed},
                       {"percentage", percentage},
                       {"interval", allowed ? interval_json(percentage) : Json()}});
      return;
    }
    std::cerr << "  base unit " << format_amount(base_unit, full) << ": "
              << (allowed ? format_percentage(percentage, full) + " % (95% confidence interval " +
                                sampled_interval(percentage) + ")"
                          : cannot_be_played(base_unit, amounts, full))
              << '\n';
  };
  // The first function serves a seed, the second a given sequence of pockets. Each fills `best`,
  // which is read after this call, and what with_seed returns goes into the JSON as the seed.
  const auto seed = wheel.with_seed(
      [&](std::uint64_t chosen) {
        // The parallel search is given no console, so the notice is printed here, after the
        // amounts have been checked. The search over given pockets gets the console as an argument
        // instead.
        check_run_amounts(amounts.initial_balance, amounts.goal, amounts.max_loss);
        notice_console().print_line(kOptimalBaseUnitNotice);
        best = parallel::optimal_base_unit(pool, chosen, table.get_base_units(),
                                           amounts.initial_balance, amounts.goal, amounts.max_loss,
                                           tell);
      },
      [&](wheel::ScriptedSpins& source) {
        best = Orvanta_Optimal_Base_Unit(table, source, notice_console(), amounts.initial_balance,
                                         amounts.goal, amounts.max_loss, tell);
      });
  // The answer itself can be a chip that cannot be played, and OptimalBaseUnit carries no flag for
  // it, so the rule is applied again. Such an answer gets no interval: null in JSON, no interval
  // line in text.
  const bool allowed =
      is_allowed_base_unit(best.base_unit, amounts.initial_balance, amounts.goal, amounts.max_loss);
  if (output.json) {
    Json inputs = amounts.to_json(false);
    wheel.add_json(inputs);
    choice.add_json(inputs);
    print_json({{"command", "optimal-base-unit"},
                {"inputs", inputs},
                {"seed", WheelOptions::seed_json(seed)},
                {"answer", best_json(best)},
                {"interval", allowed ? interval_json(best.percentage) : Json()},
                {"chips", chips}});
    return;
  }
  // On stderr, like the chips' notices, so that the answer stays alone on stdout.
  if (allowed) std::cerr << "orvanta: " << interval_line(best.percentage) << '\n';
  std::cout << best_line(best, full) << '\n';
}

}  // namespace

// Declares the command and its options. The option values live in shared pointers because parsing
// fills them after this function has returned; the callback and the action each hold copies that
// keep them alive. `run` is held by reference and must still exist when the command line is
// parsed.
void add_optimal_base_unit_command(CLI::App& app, Action& run) {
  auto* command = app.add_subcommand(
      "optimal-base-unit",
      "Find the table's chip value with the best success percentage: prints the chip and its "
      "percentage");
  auto amounts = std::make_shared<Amounts>();
  auto wheel = std::make_shared<WheelOptions>();
  auto choice = std::make_shared<TableChoice>();
  auto exact = std::make_shared<ExactChoice>();
  auto threads = std::make_shared<ThreadsOption>();
  auto output = std::make_shared<OutputOptions>();
  amounts->add_to(*command, false);
  choice->add_to(*command);
  wheel->add_to(*command);
  threads->add_to(*command);
  command->add_flag("--exact", exact->exact,
                    "Rank the chips by their exact chance on a fair wheel instead of sampling, "
                    "with each chip's expected loss");
  add_max_states_option(*command, exact->max_states,
                        "With --exact: refuse a chip whose run has more states than this");
  output->add_to(*command);
  // Parsing only checks the balance range and stores the work in `run`. The search starts when the
  // caller invokes that action, so a range refused here means no table or thread pool is ever
  // made.
  command->callback([=, &run] {
    amounts->check_balance_range();
    run = [=] {
      simhost::CatalogueTable table(simhost::Catalogue::builtin(), choice->casino, choice->table,
                                    choice->currency);
      parallel::ThreadPool pool(threads->threads);
      // The exact ranking takes no wheel options, since its chances are those of a fair wheel;
      // they matter to the sampled search alone.
      if (exact->exact) {
        print_exact_ranking(table, *amounts, exact->max_states, *choice, *output, pool);
        return;
      }
      print_sampled_search(table, *amounts, *wheel, *choice, *output, pool);
    };
  });
}

}  // namespace orvanta::cli
