// What the orvanta command's subcommands share: the wheel, amount and table
// options, where each kind of output goes (the answer alone on standard
// output, every notice on standard error), how numbers are printed, the
// JSON answer and the registration hooks of the subcommands.

#ifndef ORVANTA_CLI_COMMON_H_
#define ORVANTA_CLI_COMMON_H_

#include <CLI/CLI.hpp>
#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "strategy/host/console.h"
#include "wheel/wheel.h"

namespace orvanta::cli {

// A JSON answer, its fields in the order they were put in.
using Json = nlohmann::ordered_json;

// --seed and --spins: a seeded wheel, or given pockets replayed in order.
struct WheelOptions {
  std::optional<std::uint64_t> seed;
  std::vector<int> spins;

  void add_to(CLI::App& command);

  // Calls `use` with the chosen spin source, a SeededWheel or ScriptedSpins.
  // Without --seed and --spins, draws a fresh seed and tells it on stderr so
  // that the answer can be repeated. Returns the seed of the wheel, none for
  // replayed pockets.
  std::optional<std::uint64_t> with_source(
      const std::function<void(wheel::SeededWheel&)>& use_wheel,
      const std::function<void(wheel::ScriptedSpins&)>& use_script) const;

  // The same choice, with the seed itself instead of its wheel: for the
  // estimates whose every run draws from its own stream of the seed.
  std::optional<std::uint64_t> with_seed(
      const std::function<void(std::uint64_t)>& use_seed,
      const std::function<void(wheel::ScriptedSpins&)>& use_script) const;

  // The seed as the JSON answer gives it: the number, or null.
  static Json seed_json(const std::optional<std::uint64_t>& seed);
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

  // check_balance_range of these amounts.
  void check_balance_range() const;

  // The amounts as the inputs of a JSON answer.
  Json to_json(bool with_base_unit = true) const;
};

// --json and --full-precision, which every subcommand takes.
struct OutputOptions {
  bool json = false;
  bool full_precision = false;

  void add_to(CLI::App& command);
};

// --casino, --table and --currency: a table of the embedded host's
// catalogue, which the command's help lists.
struct TableChoice {
  std::string casino;
  std::string table;
  std::string currency;

  TableChoice();
  void add_to(CLI::App& command);

  // Adds casino, table and currency to the inputs of a JSON answer.
  void add_json(Json& inputs) const;
};

// Checks that an option's text is a whole number from `least` to `most` in
// decimal digits, before CLI11 converts it (which would wrap a negative
// number or saturate one beyond 64 bits): "must be a whole number from 0 to
// 18446744073709551615".
CLI::Validator whole_number(std::uint64_t least, std::uint64_t most);

// whole_number for a count held in a long long: 0 or more.
CLI::Validator whole_count();

// The largest amount, exclusive, on which a double still holds whole
// cents through the run's sums: 2^45, about 3.5e13. From there a double's
// step is more than 1/128, and a sum of two amounts in cents can land on a
// neighbouring cent once rounded, so a run's figures would drift.
inline constexpr double kLargestCentsAmount = 35184372088832.0;

// An amount option: not empty (CLI11 would read that as 0), and, when finite, below
// kLargestCentsAmount either side of zero: "a double cannot hold the cents of 1e16 ...".
// Infinities pass (no goal, no loss limit), NaN is the run's to refuse.
extern const CLI::Validator kAmount;

// Refuses, as a usage error (CLI::ValidationError), a run whose balance
// would reach kLargestCentsAmount on its way to the goal or down to its loss
// floor (initial_balance + goal, initial_balance - max_loss), though each
// amount alone is below it.
void check_balance_range(double initial_balance, double goal, double max_loss);

// The progression factor of every subcommand: a whole number from 1 to
// kMostProg.
inline constexpr std::uint64_t kMostProg = 1000000;
CLI::Validator prog_number();

// The usage error for a command line that CLI11 refused, or would report as
// something else: an unknown subcommand (reported as a missing one) or an
// unknown option (not named when an option is also missing), with the
// nearest valid name where one is near enough ("did you mean 'percentage'?").
// Prints it the way CLI11 prints its own and gives the exit status: 0 for
// --help and --version, 2 else.
int report_usage_error(CLI::App& app, const CLI::ParseError& error);

// Of `known`, the name nearest to `word` by edit distance, if it is near
// enough to be what was meant (at most a third of the word's letters
// differ); the first such name on a tie.
std::optional<std::string> nearest_name(const std::string& word,
                                        const std::vector<std::string>& known);

// An amount as the command prints it: two decimals (100.50); with
// `full_precision`, the shortest text that reads back as the same double,
// with ".0" on whole values (100.5), as the host's scripting language
// prints a real.
std::string format_amount(double value, bool full_precision = false);

// A percentage (0 to 100) as the command prints it, the same way: 81.08, or
// 81.08108108108108 with `full_precision`.
std::string format_percentage(double percent, bool full_precision = false);

// A number for a JSON answer: the double itself, or the text "inf", "-inf"
// or "nan", which JSON has no number for.
Json json_number(double value);

// Prints the JSON answer on standard output, the only thing there.
void print_json(const Json& answer);

// The console that the command hands the core: the core's notices
// ("Please wait while calculating ...") go to standard error, so that
// standard output holds the answer alone.
Console& notice_console();

// Whether standard error is a terminal, on which a progress line may be
// redrawn in place; in a log every report is a line of its own.
bool notices_on_terminal();

// The subcommands, each in a file of its own. `run` is set to the action
// of the subcommand that the command line chose.
using Action = std::function<void()>;
void add_estimate_commands(CLI::App& app, Action& run);
void add_odds_command(CLI::App& app, Action& run);
void add_live_command(CLI::App& app, Action& run);

// The bash completion script of `app`: its subcommands, and each one's
// options, as help shows them.
std::string bash_completion(CLI::App& app);

// The hidden option --completions bash, which prints bash_completion(app)
// and exits.
void add_completions_option(CLI::App& app);

}  // namespace orvanta::cli

#endif  // ORVANTA_CLI_COMMON_H_
