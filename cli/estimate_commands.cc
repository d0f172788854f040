// orvanta simulate, percentage and optimal-base-unit: the estimates on the
// embedded host's wheel and table catalogue.

#include <cstdio>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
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

namespace orvanta::cli {

namespace {

// Runs `estimate` on the chosen spin source, whichever kind it is; gives
// the wheel's seed, none for replayed pockets.
template <class Estimate>
std::optional<std::uint64_t> on_chosen_source(const WheelOptions& wheel, Estimate&& estimate) {
  // One lambda for each source type, so a generic `estimate` is compiled for both. It returns
  // nothing through here: callers have it write its result to a variable that it captures by
  // reference.
  return wheel.with_source([&](wheel::SeededWheel& source) { estimate(source); },
                           [&](wheel::ScriptedSpins& source) { estimate(source); });
}

// What --exact and its state limit set for optimal-base-unit. CLI11 writes into these fields while
// parsing, so the object has to outlive the function that adds the options.
struct ExactChoice {
  bool exact = false;
  std::uint64_t max_states = kDefaultMaxStates;
};

// The inputs of a run estimated on the chosen wheel, for a JSON answer.
Json wheel_inputs(const Amounts& amounts, const WheelOptions& wheel, bool with_base_unit = true) {
  Json inputs = amounts.to_json(with_base_unit);
  // Replayed pockets are listed only when some were given, so a seeded run's inputs have no
  // "spins" key.
  if (!wheel.spins.empty()) inputs["spins"] = wheel.spins;
  return inputs;
}

// "5.00 81.08": the chip and its percentage, the answer of the search.
std::string best_line(const OptimalBaseUnit& best, bool full) {
  return format_amount(best.base_unit, full) + ' ' + format_percentage(best.percentage, full);
}

// The same answer as best_line, with the numbers unformatted and the chip's index added.
Json best_json(const OptimalBaseUnit& best) {
  return {{"base_unit", best.base_unit}, {"percentage", best.percentage}, {"index", best.index}};
}

// The table's chips ranked by their exact chance of reaching the goal, each
// with its expected loss, as notices; the answer is the first chip with the
// highest chance and that chance in percent.
void print_exact_ranking(ChipValues& table, const Amounts& amounts, std::uint64_t max_states,
                         const TableChoice& choice, const OutputOptions& output,
                         parallel::ThreadPool& pool) {
  // The ranking calls the lambda for the odds of a chip's run. The index it passes is not needed,
  // since the limits already hold the chip's value, which names the chip in progress and errors.
  const ExactBaseUnitRanking ranking = rank_table_base_units_exactly(
      table, notice_console(), amounts.initial_balance, amounts.goal, amounts.max_loss,
      [max_states, &pool](std::size_t, const RunLimits& limits) {
        const std::string name = "base unit " + format_amount(limits.base_unit);
        try {
          return exact_odds_with_progress(limits, max_states, name, pool);
        } catch (const std::length_error& error) {
          // Rethrown as the same type, so a handler for length_error further out still catches it,
          // now with the chip in front of the message, as in "base unit 5.00: ...". Other
          // exceptions pass through unchanged.
          throw std::length_error(name + ": " + error.what());
        }
      });
  if (output.json) {
    Json chips = Json::array();
    for (const RankedBaseUnit& chip : ranking.ranked) {
      chips.push_back({{"base_unit", chip.base_unit},
                       {"index", chip.index},
                       {"allowed", chip.odds.has_value()},
                       {"exact", chip.odds ? exact_odds_json(*chip.odds) : Json()}});
    }
    // The base unit is left out of the inputs because it is what the search answers.
    Json inputs = amounts.to_json(false);
    choice.add_json(inputs);
    inputs["exact"] = true;
    inputs["max_states"] = max_states;
    print_json({{"command", "optimal-base-unit"},
                {"inputs", inputs},
                {"seed", nullptr},
                {"answer", best_json(ranking.best)},
                {"chips", chips}});
    return;
  }
  const bool full = output.full_precision;
  // Counts allowed chips only: a chip that is not allowed prints "-" and uses up no rank, so the
  // next allowed one takes the following number.
  int rank = 0;
  for (const RankedBaseUnit& chip : ranking.ranked) {
    if (!chip.odds) {
      std::cerr << "  -. base unit " << format_amount(chip.base_unit, full) << ": not allowed\n";
      continue;
    }
    std::cerr << "  " << ++rank << ". base unit " << format_amount(chip.base_unit, full)
              << ": goal reached " << format_percent(chip.odds->goal_probability, full)
              << " %, expected loss " << format_amount(chip.odds->expected_loss, full) << '\n';
  }
  // Only the answer goes to standard output; the ranking above went to standard error, so a pipe
  // receives the one line.
  std::cout << best_line(ranking.best, full) << '\n';
}

}  // namespace

// Adds three subcommands, each in its own block and in the same way. Parsing fills option objects
// held by shared_ptr; the subcommand's callback then checks the balance and stores the work in
// `run` without doing it, so the caller has to invoke `run` after parsing. `run` is captured by
// reference and must outlive the parse.
void add_estimate_commands(CLI::App& app, Action& run) {
  {
    auto* command = app.add_subcommand("simulate", "Play one simulated run: prints yes or no");
    auto amounts = std::make_shared<Amounts>();
    auto wheel = std::make_shared<WheelOptions>();
    auto output = std::make_shared<OutputOptions>();
    amounts->add_to(*command, true);
    wheel->add_to(*command);
    output->add_to(*command);
    // Copying the shared pointers keeps the options alive after this function returns; the action
    // stored in `run` copies them once more for its own use.
    command->callback([=, &run] {
      // Checked before `run` is assigned, so if this throws, no action has been stored.
      amounts->check_balance_range();
      run = [=] {
        std::string answer;
        // The auto& parameter lets one body play on either kind of source. The seed comes back as
        // the return value, while the answer is written through the capture.
        const auto seed = on_chosen_source(*wheel, [&](auto& source) {
          answer = Orvanta_Simulator(source, amounts->base_unit, amounts->initial_balance,
                                     amounts->goal, amounts->max_loss);
        });
        if (!output->json) {
          std::cout << answer << '\n';
          return;
        }
        print_json({{"command", "simulate"},
                    {"inputs", wheel_inputs(*amounts, *wheel)},
                    {"seed", WheelOptions::seed_json(seed)},
                    {"answer", answer}});
      };
    });
  }
  {
    auto* command =
        app.add_subcommand("percentage", "Estimate the success percentage of 10000 simulated runs");
    auto amounts = std::make_shared<Amounts>();
    auto wheel = std::make_shared<WheelOptions>();
    auto threads = std::make_shared<ThreadsOption>();
    auto output = std::make_shared<OutputOptions>();
    amounts->add_to(*command, true);
    wheel->add_to(*command);
    auto live = std::make_shared<LiveRuleOptions>();
    live->add_to(*command);
    threads->add_to(*command);
    output->add_to(*command);
    command->callback([=, &run] {
      amounts->check_balance_range();
      run = [=] {
        // With a progression given, the live rules decide the estimate, and the whole answer,
        // printing included, is handed over. Nothing below runs then.
        if (live->prog) return print_live_percentage(*live, *amounts, *wheel, *output);
        double percentage = 0;
        // Given pockets are one sequence, played run after run; a seed
        // gives every run its own stream, spread over the threads.
        const auto seed = wheel->with_seed(
            [&](std::uint64_t chosen) {
              // Built before the notice and the pool, so anything it throws comes before any
              // output or thread.
              const RunLimits limits(amounts->base_unit, amounts->initial_balance, amounts->goal,
                                     amounts->max_loss);
              // The parallel count is given no console, so the notice is printed here;
              // Orvanta_Percentage below receives the console itself.
              notice_console().print_line(kProbabilityNotice);
              parallel::ThreadPool pool(threads->threads);
              // The count of won runs becomes a percentage of the repetitions: with 10000 runs,
              // 8108 successes give 81.08.
              percentage = to_percentage(
                  parallel::count_successful_runs(pool, chosen, 0, limits, kRepetitions),
                  kRepetitions);
            },
            [&](wheel::ScriptedSpins& source) {
              // No thread pool here: each run starts where the one before stopped in the sequence,
              // so the runs can't be split up.
              percentage =
                  Orvanta_Percentage(source, notice_console(), amounts->base_unit,
                                     amounts->initial_balance, amounts->goal, amounts->max_loss);
            });
        if (output->json) {
          print_json({{"command", "percentage"},
                      {"inputs", wheel_inputs(*amounts, *wheel)},
                      {"seed", WheelOptions::seed_json(seed)},
                      {"answer", percentage},
                      {"interval", interval_json(percentage)}});
          return;
        }
        // The interval goes to standard error, which leaves the bare percentage on standard output
        // for scripts.
        std::cerr << "orvanta: " << interval_line(percentage) << '\n';
        std::cout << format_percentage(percentage, output->full_precision) << '\n';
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
    command->callback([=, &run] {
      amounts->check_balance_range();
      run = [=] {
        simhost::CatalogueTable table(simhost::Catalogue::builtin(), choice->casino, choice->table,
                                      choice->currency);
        // Made before the branch because both the exact ranking and the seeded search use it.
        // Replayed pockets leave it idle.
        parallel::ThreadPool pool(threads->threads);
        // The exact ranking returns before the wheel options are used, so a seed or given pockets
        // have no effect on it.
        if (exact->exact) {
          print_exact_ranking(table, *amounts, exact->max_states, *choice, *output, pool);
          return;
        }
        const bool full = output->full_precision;
        Json chips = Json::array();
        // Filled by whichever of the two searches below runs.
        OptimalBaseUnit best{};
        // Both searches report their chips through this. For JSON it gathers them in `chips` for
        // the one document printed at the end; otherwise it prints each as it arrives. It refers
        // to local variables, so it must not be kept beyond this action.
        const auto tell = [&](std::size_t index, double base_unit, double percentage,
                              bool allowed) {
          if (output->json) {
            chips.push_back({{"base_unit", base_unit},
                             {"index", index},
                             {"allowed", allowed},
                             {"percentage", percentage},
                             {"interval", allowed ? interval_json(percentage) : Json()}});
            return;
          }
          std::cerr << "  base unit " << format_amount(base_unit, full) << ": "
                    << (allowed
                            ? format_percentage(percentage, full) + " % (95% confidence interval " +
                                  sampled_interval(percentage) + ")"
                            : "not allowed")
                    << '\n';
        };
        // A seed gives every chip's runs their own streams, all chips'
        // runs spread over the threads together; given pockets are one
        // sequence, played chip after chip.
        const auto seed = wheel->with_seed(
            [&](std::uint64_t chosen) {
              // Comes before the notice, so amounts that it rejects by throwing leave no notice
              // behind.
              check_run_amounts(amounts->initial_balance, amounts->goal, amounts->max_loss);
              notice_console().print_line(kOptimalBaseUnitNotice);
              // Takes the list of chip values, where the sequential search below takes the table
              // itself. Both report through `tell` and return the same type, so the printing that
              // follows serves either.
              best = parallel::optimal_base_unit(pool, chosen, table.get_base_units(),
                                                 amounts->initial_balance, amounts->goal,
                                                 amounts->max_loss, tell);
            },
            [&](wheel::ScriptedSpins& source) {
              best = Orvanta_Optimal_Base_Unit(table, source, notice_console(),
                                               amounts->initial_balance, amounts->goal,
                                               amounts->max_loss, tell);
            });
        // The search still returns a chip when the best one is not allowed. Its answer is then
        // printed without an interval: null in JSON, no line on standard error.
        const bool allowed = is_allowed_base_unit(best.base_unit, amounts->initial_balance,
                                                  amounts->goal, amounts->max_loss);
        if (output->json) {
          // As in the exact ranking, the base unit is the answer and not an input; the chosen
          // table is added instead.
          Json inputs = wheel_inputs(*amounts, *wheel, false);
          choice->add_json(inputs);
          print_json({{"command", "optimal-base-unit"},
                      {"inputs", inputs},
                      {"seed", WheelOptions::seed_json(seed)},
                      {"answer", best_json(best)},
                      {"interval", allowed ? interval_json(best.percentage) : Json()},
                      {"chips", chips}});
          return;
        }
        if (allowed) std::cerr << "orvanta: " << interval_line(best.percentage) << '\n';
        std::cout << best_line(best, full) << '\n';
      };
    });
  }
}

}  // namespace orvanta::cli
