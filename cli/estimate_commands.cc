// orvanta simulate, percentage and optimal-base-unit: the estimates on the
// embedded host's wheel and table catalogue.

#include <cstdio>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/common.h"
#include "cli/live_rule_options.h"
#include "cli/odds_command.h"
#include "parallel/estimates.h"
#include "simhost/catalogue.h"
#include "strategy/estimation/exact_base_unit_ranking.h"
#include "strategy/estimation/optimal_base_unit.h"
#include "strategy/estimation/simulated_run.h"
#include "strategy/estimation/success_percentage.h"
#include "strategy/host/console.h"

namespace orvanta::cli {

namespace {

// Runs `estimate` on the chosen spin source, whichever kind it is.
template <class Estimate>
void on_chosen_source(const WheelOptions& wheel, Estimate&& estimate) {
  wheel.with_source([&](simhost::SeededWheel& source) { estimate(source); },
                    [&](simhost::ScriptedSpins& source) { estimate(source); });
}

struct ExactChoice {
  bool exact = false;
  std::uint64_t max_states = kDefaultMaxStates;
};

// The table's chips ranked by their exact chance of reaching the goal, each
// with its expected loss; the last line is the first chip with the highest
// chance and that chance in percent.
void print_exact_ranking(ChipValues& table, const Amounts& amounts, std::uint64_t max_states,
                         parallel::ThreadPool& pool) {
  const ExactBaseUnitRanking ranking = rank_table_base_units_exactly(
      table, standard_output(), amounts.initial_balance, amounts.goal, amounts.max_loss,
      [max_states, &pool](std::size_t, const RunLimits& limits) {
        const std::string name = "base unit " + format_amount(limits.base_unit);
        try {
          return exact_odds_with_progress(limits, max_states, name, pool);
        } catch (const std::length_error& error) {
          throw std::length_error(name + ": " + error.what());
        }
      });
  int rank = 0;
  for (const RankedBaseUnit& chip : ranking.ranked) {
    if (!chip.odds) {
      std::cout << "  -. base unit " << format_amount(chip.base_unit) << ": not allowed\n";
      continue;
    }
    char loss[32];
    std::snprintf(loss, sizeof loss, "%.2f", chip.odds->expected_loss);
    std::cout << "  " << ++rank << ". base unit " << format_amount(chip.base_unit)
              << ": goal reached " << format_percent(chip.odds->goal_probability)
              << " %, expected loss " << loss << '\n';
  }
  std::cout << format_amount(ranking.best.base_unit) << ' '
            << format_amount(ranking.best.percentage) << '\n';
}

}  // namespace

void add_estimate_commands(CLI::App& app, Action& run) {
  {
    auto* command = app.add_subcommand("simulate", "Play one simulated run: prints yes or no");
    auto amounts = std::make_shared<Amounts>();
    auto wheel = std::make_shared<WheelOptions>();
    amounts->add_to(*command, true);
    wheel->add_to(*command);
    command->callback([=, &run] {
      run = [=] {
        on_chosen_source(*wheel, [&](auto& source) {
          std::cout << Orvanta_Simulator(source, amounts->base_unit, amounts->initial_balance,
                                         amounts->goal, amounts->max_loss)
                    << '\n';
        });
      };
    });
  }
  {
    auto* command =
        app.add_subcommand("percentage", "Estimate the success percentage of 10000 simulated runs");
    auto amounts = std::make_shared<Amounts>();
    auto wheel = std::make_shared<WheelOptions>();
    auto threads = std::make_shared<ThreadsOption>();
    amounts->add_to(*command, true);
    wheel->add_to(*command);
    auto live = std::make_shared<LiveRuleOptions>();
    live->add_to(*command);
    threads->add_to(*command);
    command->callback([=, &run] {
      run = [=] {
        if (live->prog) return print_live_percentage(*live, *amounts, *wheel);
        const auto print = [](double percentage) {
          std::cout << interval_line(percentage) << '\n' << format_amount(percentage) << '\n';
        };
        // Given pockets are one sequence, played run after run; a seed
        // gives every run its own stream, spread over the threads.
        wheel->with_seed(
            [&](std::uint64_t seed) {
              const RunLimits limits(amounts->base_unit, amounts->initial_balance, amounts->goal,
                                     amounts->max_loss);
              standard_output().print_line(kProbabilityNotice);
              parallel::ThreadPool pool(threads->threads);
              print(to_percentage(
                  parallel::count_successful_runs(pool, seed, 0, limits, kRepetitions),
                  kRepetitions));
            },
            [&](simhost::ScriptedSpins& source) {
              print(Orvanta_Percentage(source, standard_output(), amounts->base_unit,
                                       amounts->initial_balance, amounts->goal, amounts->max_loss));
            });
      };
    });
  }
  {
    auto* command = app.add_subcommand(
        "optimal-base-unit",
        "Find the table's chip value with the best success percentage: prints the chip and its "
        "percentage");
    auto amounts = std::make_shared<Amounts>();
    auto wheel = std::make_shared<WheelOptions>();
    auto choice = std::make_shared<TableChoice>();
    auto exact = std::make_shared<ExactChoice>();
    auto threads = std::make_shared<ThreadsOption>();
    amounts->add_to(*command, false);
    choice->add_to(*command);
    wheel->add_to(*command);
    threads->add_to(*command);
    command->add_flag("--exact", exact->exact,
                      "Rank the chips by their exact chance on a fair wheel instead of sampling, "
                      "with each chip's expected loss");
    add_max_states_option(*command, exact->max_states,
                          "With --exact: refuse a chip whose run has more states than this");
    command->callback([=, &run] {
      run = [=] {
        simhost::CatalogueTable table(simhost::Catalogue::builtin(), choice->casino, choice->table,
                                      choice->currency);
        parallel::ThreadPool pool(threads->threads);
        if (exact->exact) {
          print_exact_ranking(table, *amounts, exact->max_states, pool);
          return;
        }
        const auto tell = [](std::size_t, double base_unit, double percentage, bool allowed) {
          std::cerr << "  base unit " << format_amount(base_unit) << ": "
                    << (allowed ? format_amount(percentage) + " % (95% confidence interval " +
                                      sampled_interval(percentage) + ")"
                                : "not allowed")
                    << '\n';
        };
        const auto print = [&](const OptimalBaseUnit& best) {
          if (is_allowed_base_unit(best.base_unit, amounts->initial_balance, amounts->goal,
                                   amounts->max_loss)) {
            std::cout << interval_line(best.percentage) << '\n';
          }
          std::cout << format_amount(best.base_unit) << ' ' << format_amount(best.percentage)
                    << '\n';
        };
        // A seed gives every chip's runs their own streams, all chips'
        // runs spread over the threads together; given pockets are one
        // sequence, played chip after chip.
        wheel->with_seed(
            [&](std::uint64_t seed) {
              check_run_amounts(amounts->initial_balance, amounts->goal, amounts->max_loss);
              standard_output().print_line(kOptimalBaseUnitNotice);
              print(parallel::optimal_base_unit(pool, seed, table.get_base_units(),
                                                amounts->initial_balance, amounts->goal,
                                                amounts->max_loss, tell));
            },
            [&](simhost::ScriptedSpins& source) {
              print(Orvanta_Optimal_Base_Unit(table, source, standard_output(),
                                              amounts->initial_balance, amounts->goal,
                                              amounts->max_loss, tell));
            });
      };
    });
  }
}

}  // namespace orvanta::cli
