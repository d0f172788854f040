// The options of `orvanta live`, and the reader of --repeat, which sets them
// from a recorded run.

#ifndef ORVANTA_CLI_LIVE_OPTIONS_H_
#define ORVANTA_CLI_LIVE_OPTIONS_H_

#include <cstdint>
#include <optional>
#include <string>

#include "cli/amounts.h"
#include "cli/output_options.h"
#include "cli/table_choice.h"
#include "cli/wheel_options.h"
#include "strategy/rules/bet_sizing.h"

namespace orvanta::cli {

// The default bound on the chain of the chance of the goal now, worked out
// before the first round and kept for the run's length: the report's bound
// on the exact odds (kReportMaxStates), so that a run has both or neither.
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

// Sets the settings of `options` from the recorded run that --repeat names,
// refusing a row that cannot repeat its run (std::invalid_argument naming
// what is missing or wrong).
void apply_repeat(LiveOptions& options);

}  // namespace orvanta::cli

#endif  // ORVANTA_CLI_LIVE_OPTIONS_H_
