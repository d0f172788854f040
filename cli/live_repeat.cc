// The reader of `orvanta live --repeat`: the settings of a recorded run's
// row of runs.csv, checked as the options check them.

#include "cli/live_repeat.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "cli/amounts.h"
#include "cli/live_options.h"
#include "cli/whole_number.h"
#include "simhost/run_records.h"
#include "strategy/rules/bet_sizing.h"

namespace orvanta::cli {

namespace {

// The runs.csv and run id that --repeat names: FILE:ID, or ID of the
// runs.csv in `out`.
std::pair<std::filesystem::path, std::string> repeat_target(const std::string& repeat,
                                                            const std::string& out) {
  const auto colon = repeat.rfind(':');
  if (colon == std::string::npos) return {std::filesystem::path(out) / simhost::kRunsFile, repeat};
  return {std::filesystem::path(repeat.substr(0, colon)), repeat.substr(colon + 1)};
}

// The fields of one recorded run, read as the options read them; each
// refusal names the run and the field.
class RecordedRun {
 public:
  RecordedRun(std::vector<std::pair<std::string, std::string>> fields, std::string run)
      : fields_(std::move(fields)), run_(std::move(run)) {}

  const std::string& run() const { return run_; }

  bool has(const char* name) const {
    return std::any_of(fields_.begin(), fields_.end(),
                       [name](const auto& column) { return column.first == name; });
  }

  std::string field(const char* name) const {
    for (const auto& [column, value] : fields_) {
      if (column == name) return value;
    }
    throw std::logic_error(run_ + " has no column " + name);
  }

  std::invalid_argument wrong(const char* name, const std::string& why) const {
    return std::invalid_argument(run_ + ": its " + name + " \"" + field(name) + "\" " + why);
  }

  double amount(const char* name) const {
    std::string text = field(name);
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (text.empty() || end != text.c_str() + text.size() || !kAmount(text).empty()) {
      throw wrong(name, "is no amount");
    }
    return value;
  }

  long long whole(const char* name, const CLI::Validator& check) const {
    std::string text = field(name);
    if (text.empty() || !check(text).empty()) throw wrong(name, check(text));
    return std::stoll(text);
  }

 private:
  std::vector<std::pair<std::string, std::string>> fields_;
  std::string run_;
};

// Refuses a recorded run that its row cannot repeat: one of an older build,
// one whose settings came from the settings file, one whose pockets the row
// does not hold or that --spins would change.
void check_repeatable(const RecordedRun& recorded, const LiveOptions& options) {
  const std::string& run = recorded.run();
  if (!recorded.has("max_loss")) {
    throw std::invalid_argument(run +
                                " was recorded by an older build, without its loss limit, pause "
                                "and pause time; it cannot be repeated from its record");
  }
  if (recorded.field("prog").empty()) {
    throw std::invalid_argument(run +
                                " took its settings from the settings file, which it "
                                "emptied; they are not in its record, so it cannot be repeated");
  }
  const std::string seed = recorded.field("seed");
  if (seed.empty() && options.wheel.spins.empty()) {
    throw std::invalid_argument(run +
                                " played given pockets, which its record does not hold; "
                                "give them again with --spins");
  }
  if (!seed.empty() && !options.wheel.spins.empty()) {
    throw std::invalid_argument(run + " drew its pockets from the seed " + seed +
                                "; --spins would play others");
  }
}

// The settings of the run from its row.
void take_settings(const RecordedRun& recorded, LiveOptions& options) {
  const std::string seed = recorded.field("seed");
  if (!seed.empty()) {
    std::string text = seed;
    const CLI::Validator check = whole_number(0, std::numeric_limits<std::uint64_t>::max());
    if (!check(text).empty()) throw recorded.wrong("seed", check(text));
    options.wheel.seed = std::stoull(seed);
  }
  options.choice.casino = recorded.field("casino");
  options.choice.table = recorded.field("table");
  options.choice.currency = recorded.field("currency");
  options.amounts.base_unit = recorded.amount("base_unit");
  options.amounts.initial_balance = recorded.amount("initial_balance");
  options.amounts.goal = recorded.amount("goal");
  options.amounts.max_loss = recorded.amount("max_loss");
  options.prog = recorded.whole("prog", prog_number());
  options.pause = recorded.whole("pause", whole_count());
  options.pause_time = recorded.whole("pause_time", whole_count());
  options.light = recorded.whole("light", whole_count());
  options.mode = recorded.field("mode");
  if (options.mode != kAgressive && options.mode != kConservative) {
    throw recorded.wrong("mode", "is not a mode of the strategy");
  }
  const std::string live_stats = recorded.field("live_stats");
  const std::string clock = recorded.field("clock");
  if (live_stats != "yes" && live_stats != "no") {
    throw recorded.wrong("live_stats", "is not yes or no");
  }
  if (clock != "virtual" && clock != "real")
    throw recorded.wrong("clock", "is not virtual or real");
  options.live_stats = live_stats == "yes";
  options.real_time = clock == "real";
  options.settings_file = false;
}

}  // namespace

void apply_repeat(LiveOptions& options) {
  const auto [file, run_id] = repeat_target(options.repeat, options.out);
  if (run_id.empty() || run_id.find_first_not_of("0123456789") != std::string::npos) {
    throw std::invalid_argument("--repeat " + options.repeat +
                                ": name a run as FILE:ID or as the ID of a run in --out");
  }
  const RecordedRun recorded(simhost::read_run_row(file, run_id),
                             "run " + run_id + " of " + file.string());
  check_repeatable(recorded, options);
  take_settings(recorded, options);
}

}  // namespace orvanta::cli
