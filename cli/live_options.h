// The options of `orvanta live`, their checks once the command line is
// read, and the reader of --repeat, which sets them from a recorded run.

#ifndef ORVANTA_CLI_LIVE_OPTIONS_H_
#define ORVANTA_CLI_LIVE_OPTIONS_H_

#include <CLI/CLI.hpp>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "cli/amounts.h"
#include "cli/output_options.h"
#include "cli/table_choice.h"
#include "cli/wheel_options.h"
#include "strategy/rules/bet_sizing.h"

namespace orvanta::cli {

// The default bound (--chance-max-states) on the one chain of a run's
// chance of the goal now and of its report's exact odds, worked out before
// the first round and kept for the run's length: a run has both or neither.
inline constexpr std::uint64_t kChanceNowMaxStates = 2'000'000;

struct LiveOptions {
  Amounts amounts;
  TableChoice choice;
  long long pause = 0;
  long long pause_time = 0;
  std::optional<long long> prog;
  std::string mode{kAgressive};
  bool settings_file = false;
  bool live_stats = false;
  bool real_time = false;
  bool answers_at_once = false;
  bool report = false;
  long long light = 0;
  std::uint64_t chance_max_states = kChanceNowMaxStates;
  std::string to_addr = "player@example.com";
  std::string out = "orvanta-live";
  std::string repeat;  // a recorded run to repeat: FILE:ID, or ID in --out
  WheelOptions wheel;
  OutputOptions output;
};

// Adds the options of the live command to `command`, into `options`.
void add_live_options(CLI::App& command, const std::shared_ptr<LiveOptions>& options);

// Once the command line is read: applies --repeat, asks for the options it
// did not give, and refuses what the options refuse together (a usage error
// of CLI11), a settings file's settings among them.
void check_live_command_line(const CLI::App& command, LiveOptions& options);

// Sets the settings of `options` from the recorded run that --repeat names,
// refusing a row that cannot repeat its run (std::invalid_argument naming
// what is missing or wrong).
void apply_repeat(LiveOptions& options);

}  // namespace orvanta::cli

#endif  // ORVANTA_CLI_LIVE_OPTIONS_H_
