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

  // The same choice, with the seed itself instead of its wheel: for the
  // estimates whose every run draws from its own stream of the seed.
  void with_seed(const std::function<void(std::uint64_t)>& use_seed,
                 const std::function<void(simhost::ScriptedSpins&)>& use_script) const;
};

// --threads: how many threads the estimates use, all cores by default.
struct ThreadsOption {
  unsigned threads = 0;  // 0: all cores

  void add_to(CLI::App& command);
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

// Checks that an option's text is a whole number from `least` to `most` in
// decimal digits, before CLI11 converts it (which would wrap a negative
// number or saturate one beyond 64 bits): "must be a whole number from 0 to
// 18446744073709551615".
CLI::Validator whole_number(std::uint64_t least, std::uint64_t most);

// whole_number for a count held in a long long: 0 or more.
CLI::Validator whole_count();

// Checks that an amount's text is not empty, which CLI11 would read as 0.
extern const CLI::Validator kNotEmpty;

// The usage error for a command line that CLI11 refused, or would report as
// something else: an unknown subcommand (reported as a missing one) or an
// unknown option (not named when an option is also missing). Prints it the
// way CLI11 prints its own and gives the exit status: 0 for --help, 2 else.
int report_usage_error(CLI::App& app, const CLI::ParseError& error);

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
