// orvanta simulate: one simulated run on the embedded host's wheel, which
// answers yes or no (in JSON: whether the run was won, true or false, with
// the word beside it as its outcome).

#include <iostream>
#include <memory>
#include <string>

#include "cli/amounts.h"
#include "cli/commands.h"
#include "cli/json_answer.h"
#include "cli/output_options.h"
#include "cli/wheel_options.h"
#include "strategy/estimation/simulated_run.h"

namespace orvanta::cli {

void add_simulate_command(CLI::App& app, Action& run) {
  auto* command = app.add_subcommand("simulate", "Play one simulated run: prints yes or no");
  auto amounts = std::make_shared<Amounts>();
  auto wheel = std::make_shared<WheelOptions>();
  auto output = std::make_shared<OutputOptions>();
  amounts->add_to(*command, true);
  wheel->add_to(*command);
  output->add_to(*command);
  command->callback([=, &run] {
    amounts->check_balance_range();
    run = [=] {
      std::string answer;
      const auto play = [&](auto& source) {
        answer = Orvanta_Simulator(source, amounts->base_unit, amounts->initial_balance,
                                   amounts->goal, amounts->max_loss);
      };
      const auto seed = wheel->with_source([&](wheel::SeededWheel& source) { play(source); },
                                           [&](wheel::ScriptedSpins& source) { play(source); });
      if (!output->json) {
        std::cout << answer << '\n';
        return;
      }
      Json inputs = amounts->to_json();
      wheel->add_json(inputs);
      print_json({{"command", "simulate"},
                  {"inputs", inputs},
                  {"seed", WheelOptions::seed_json(seed)},
                  {"answer", answer == kYes},
                  {"outcome", answer}});
    };
  });
}

}  // namespace orvanta::cli
