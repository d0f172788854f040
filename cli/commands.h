// The subcommands of the orvanta command, each in a file of its own. Each
// adds its options to `app`; `run` is set to the action of the subcommand
// that the command line chose.

#ifndef ORVANTA_CLI_COMMANDS_H_
#define ORVANTA_CLI_COMMANDS_H_

#include <CLI/CLI.hpp>
#include <functional>

namespace orvanta::cli {

using Action = std::function<void()>;

void add_simulate_command(CLI::App& app, Action& run);
void add_percentage_command(CLI::App& app, Action& run);
void add_optimal_base_unit_command(CLI::App& app, Action& run);
void add_odds_command(CLI::App& app, Action& run);
void add_live_command(CLI::App& app, Action& run);
void add_advise_command(CLI::App& app, Action& run);
void add_odds_map_command(CLI::App& app, Action& run);

}  // namespace orvanta::cli

#endif  // ORVANTA_CLI_COMMANDS_H_
