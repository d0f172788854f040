// orvanta simulate, percentage and optimal-base-unit: the estimates on the
// embedded host's wheel and table catalogue.

#include <iostream>
#include <memory>
#include <string>

#include "cli/common.h"
#include "simhost/catalogue.h"
#include "strategy/estimation/optimal_base_unit.h"
#include "strategy/estimation/simulated_run.h"
#include "strategy/estimation/success_percentage.h"
#include "strategy/host/console.h"

namespace orvanta::cli {

namespace {

struct Amounts {
  double base_unit = 0;
  double initial_balance = 0;
  double goal = 0;
  double max_loss = 0;

  void add_to(CLI::App& command, bool with_base_unit) {
    if (with_base_unit) {
      command.add_option("--base-unit", base_unit, "Chip value staked per street at level 1")
          ->required();
    }
    command.add_option("--initial-balance", initial_balance, "Balance at the start of a run")
        ->required();
    command.add_option("--goal", goal, "Profit at which a run has succeeded")->required();
    command.add_option("--max-loss", max_loss, "Loss limit of a run")->required();
  }
};

struct TableChoice {
  std::string casino = simhost::kDefaultCasino;
  std::string table = simhost::kDefaultTable;
  std::string currency = simhost::kDefaultCurrency;

  void add_to(CLI::App& command) {
    command.add_option("--casino", casino, "Casino of the table")->capture_default_str();
    command.add_option("--table", table, "Table whose chips are tried")->capture_default_str();
    command.add_option("--currency", currency, "Currency of the chips")->capture_default_str();
    std::string known = "\nTables of the embedded host:\n";
    for (const auto& line : simhost::Catalogue::builtin().describe()) known += "  " + line + "\n";
    command.footer(known);
  }
};

// Runs `estimate` on the chosen spin source, whichever kind it is.
template <class Estimate>
void on_chosen_source(const WheelOptions& wheel, Estimate&& estimate) {
  wheel.with_source([&](simhost::SeededWheel& source) { estimate(source); },
                    [&](simhost::ScriptedSpins& source) { estimate(source); });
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
    auto* command = app.add_subcommand(
        "percentage", "Estimate the success percentage of 10000 simulated runs");
    auto amounts = std::make_shared<Amounts>();
    auto wheel = std::make_shared<WheelOptions>();
    amounts->add_to(*command, true);
    wheel->add_to(*command);
    command->callback([=, &run] {
      run = [=] {
        on_chosen_source(*wheel, [&](auto& source) {
          const double percentage =
              Orvanta_Percentage(source, standard_output(), amounts->base_unit,
                                 amounts->initial_balance, amounts->goal, amounts->max_loss);
          std::cout << format_amount(percentage) << '\n';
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
    amounts->add_to(*command, false);
    choice->add_to(*command);
    wheel->add_to(*command);
    command->callback([=, &run] {
      run = [=] {
        simhost::CatalogueTable table(simhost::Catalogue::builtin(), choice->casino,
                                      choice->table, choice->currency);
        on_chosen_source(*wheel, [&](auto& source) {
          const auto best = Orvanta_Optimal_Base_Unit(
              table, source, standard_output(), amounts->initial_balance, amounts->goal,
              amounts->max_loss,
              [](std::size_t, double base_unit, double percentage, bool allowed) {
                std::cerr << "  base unit " << format_amount(base_unit) << ": "
                          << (allowed ? format_amount(percentage) + " %" : "not allowed") << '\n';
              });
          std::cout << format_amount(best.base_unit) << ' ' << format_amount(best.percentage)
                    << '\n';
        });
      };
    });
  }
}

}  // namespace orvanta::cli
