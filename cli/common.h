// What the orvanta command's subcommands share: the wheel, amount and table
// options, the way amounts are printed and the registration hooks of the
// subcommands.

#ifndef ORVANTA_CLI_COMMON_H_
#define ORVANTA_CLI_COMMON_H_

#include <CLI/CLI.hpp>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "simhost/wheel.h"

namespace orvanta::cli {

// --seed and --spins: a seeded wheel, or given pockets replayed in order.
struct WheelOptions {
  std::optional<std::uint64_t> seed;
  std::vector<int> spins;

  void add_to(CLI::App& command);

  // Calls `use` with the chosen spin source, a SeededWheel or ScriptedSpins.
  // Without --seed and --spins, draws a fresh seed and tells it on stderr so
  // that the answer can be repeated.
  void with_source(const std::function<void(simhost::SeededWheel&)>& use_wheel,
                   const std::function<void(simhost::ScriptedSpins&)>& use_script) const;
};

// --base-unit, --initial-balance, --goal and --max-loss: the amounts of a run.
struct Amounts {
  double base_unit = 0;
  double initial_balance = 0;
  double goal = 0;
  double max_loss = 0;

  void add_to(CLI::App& command, bool with_base_unit = true);
};

// --casino, --table and --currency: a table of the embedded host's
// catalogue, which the command's help lists.
struct TableChoice {
  std::string casino;
  std::string table;
  std::string currency;

  TableChoice();
  void add_to(CLI::App& command);
};

// An amount as the host's scripting language prints a real: the shortest
// text that reads back as the same double, with ".0" on whole values.
std::string format_amount(double value);

// The subcommands, each in a file of its own. `run` is set to the action
// of the subcommand that the command line chose.
using Action = std::function<void()>;
void add_estimate_commands(CLI::App& app, Action& run);
void add_odds_command(CLI::App& app, Action& run);
void add_live_command(CLI::App& app, Action& run);

}  // namespace orvanta::cli

#endif  // ORVANTA_CLI_COMMON_H_
