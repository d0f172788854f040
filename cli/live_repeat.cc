// The reader of `orvanta live --repeat`: the settings of a recorded run's
// row of runs.csv, checked as the options check them, each refusal a usage
// error that names the file, the run and the field as recorded.

#include "cli/live_repeat.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "base/nearest_name.h"
#include "cli/amount_format.h"
#include "cli/amounts.h"
#include "cli/file_failure.h"
#include "cli/live_options.h"
#include "cli/table_choice.h"
#include "cli/whole_number.h"
#include "simhost/catalogue.h"
#include "simhost/run_records.h"
#include "strategy/rules/bet_sizing.h"
#include "strategy/rules/mail_address.h"
#include "strategy/rules/money.h"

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

// Where kLargestCentsAmount is told: "35184372088832 (2^45)".
std::string largest_cents_text() {
  return std::to_string(static_cast<long long>(kLargestCentsAmount)) + " (2^45)";
}

// The words of a column of runs.csv in a refusal: "initial balance".
std::string words_of(std::string_view column) {
  static constexpr std::pair<std::string_view, std::string_view> kWords[] = {
      {"base_unit", "base unit"},   {"initial_balance", "initial balance"},
      {"max_loss", "loss limit"},   {"pause_time", "pause time"},
      {"live_stats", "live stats"},
  };
  for (const auto& [name, words] : kWords) {
    if (name == column) return std::string(words);
  }
  return std::string(column);
}

// The fields of one recorded run, read as the options read them; each
// refusal names the file and the run, then the field as recorded: "FILE:
// run 3: the recorded initial balance is not a number: NaN".
class RecordedRun {
 public:
  RecordedRun(std::vector<std::pair<std::string, std::string>> fields, std::string file,
              std::string run_id)
      : fields_(std::move(fields)), where_(std::move(file) + ": run " + std::move(run_id)) {}

  bool has(const char* name) const {
    return std::any_of(fields_.begin(), fields_.end(),
                       [name](const auto& column) { return column.first == name; });
  }

  std::string field(const char* name) const {
    for (const auto& [column, value] : fields_) {
      if (column == name) return value;
    }
    throw std::logic_error(where_ + " has no column " + name);
  }

  // "FILE: run ID: `what`".
  std::invalid_argument refused(const std::string& what) const {
    return std::invalid_argument(where_ + ": " + what);
  }

  // "FILE: run ID: the recorded NAME `fault`: VALUE`after`" (or "... is
  // empty").
  std::invalid_argument wrong(const char* name, const std::string& fault,
                              const std::string& after = "") const {
    const std::string text = field(name);
    if (text.empty()) return refused("the recorded " + words_of(name) + " is empty");
    return refused("the recorded " + words_of(name) + " " + fault + ": " + shown_text(text) +
                   after);
  }

  // An amount as --base-unit and the others read it: a number, below
  // kLargestCentsAmount when finite.
  double amount(const char* name) const {
    const std::string text = field(name);
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (text.empty() || end != text.c_str() + text.size()) throw wrong(name, "is not an amount");
    if (std::isnan(value)) throw wrong(name, "is not a number");
    if (std::isfinite(value) && std::fabs(value) >= kLargestCentsAmount) {
      throw wrong(name, "is out of range: a double holds the cents of amounts below " +
                            largest_cents_text() + " either side of zero");
    }
    return value;
  }

  // A whole number from `least` to `most`, in decimal digits.
  std::uint64_t whole(const char* name, std::uint64_t least, std::uint64_t most) const {
    const std::string text = field(name);
    std::uint64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end || value < least || value > most) {
      throw wrong(name, "is not " + whole_number_wanted(least, most));
    }
    return value;
  }

  // One of `choices`, else refused as not `what` (and the choice meant,
  // where one is near).
  std::string one_of(const char* name, const std::vector<std::string>& choices,
                     const std::string& what) const {
    const std::string text = field(name);
    if (std::find(choices.begin(), choices.end(), text) != choices.end()) return text;
    const auto near = base::nearest_name(text, choices);
    throw wrong(name, "is not " + what, near ? "; did you mean " + *near + "?" : "");
  }

 private:
  std::vector<std::pair<std::string, std::string>> fields_;
  std::string where_;
};

// Refuses a recorded run that its row cannot repeat: one of an older build,
// one whose settings came from the settings file, one whose pockets the row
// does not hold or that --spins would change.
void check_repeatable(const RecordedRun& recorded, const LiveOptions& options) {
  if (!recorded.has("max_loss")) {
    throw recorded.refused(
        "it was recorded by an older build, without its loss limit, pause and pause time, and "
        "cannot be repeated from its record");
  }
  if (recorded.field("prog").empty()) {
    throw recorded.refused(
        "it took its settings from the settings file, which it emptied; they are not in its "
        "record, so it cannot be repeated");
  }
  const std::string seed = recorded.field("seed");
  if (seed.empty() && options.wheel.spins.empty()) {
    throw recorded.refused(
        "it played given pockets, which its record does not hold; give them again with "
        "--spins");
  }
  if (!seed.empty() && !options.wheel.spins.empty()) {
    throw recorded.refused("it drew its pockets from the seed " + seed +
                           "; --spins would play others");
  }
}

// The recorded table: casino, table and currency of the catalogue.
void take_table(const RecordedRun& recorded, TableChoice& choice) {
  choice.casino = recorded.field("casino");
  choice.table = recorded.field("table");
  choice.currency = recorded.field("currency");
  try {
    simhost::Catalogue::builtin().get_base_units(choice.casino, choice.table, choice.currency);
  } catch (const std::invalid_argument& unknown) {
    // `unknown casino "x"; known: "A", "B"`, said of the record.
    const std::string what = unknown.what();
    const std::string prefix = "unknown ";
    const std::string between = "; known: ";
    const std::size_t known = what.find(between);
    if (what.rfind(prefix, 0) != 0 || known == std::string::npos) throw;
    throw recorded.refused("the recorded " + what.substr(prefix.size(), known - prefix.size()) +
                           " is not in the embedded host's catalogue (known: " +
                           what.substr(known + between.size()) + ")" + near_miss(what));
  }
}

// The recorded amounts, refused where the options would refuse them.
void take_amounts(const RecordedRun& recorded, Amounts& amounts) {
  amounts.base_unit = recorded.amount("base_unit");
  amounts.initial_balance = recorded.amount("initial_balance");
  amounts.goal = recorded.amount("goal");
  amounts.max_loss = recorded.amount("max_loss");
  if (!(amounts.base_unit > 0) || !std::isfinite(amounts.base_unit)) {
    throw recorded.wrong("base_unit", "is not a finite amount above zero");
  }
  if (!(round2(amounts.base_unit) > 0)) {
    throw recorded.wrong("base_unit", "rounds to 0.00 per street, so the run would stake nothing");
  }
  if (!std::isfinite(amounts.initial_balance)) {
    throw recorded.wrong("initial_balance", "is not finite");
  }
  if (amounts.initial_balance < 0) throw recorded.wrong("initial_balance", "is below zero");
  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  if (amounts.goal == kInfinity && amounts.max_loss == kInfinity) {
    throw recorded.refused(
        "the recorded goal and loss limit are both infinite, so nothing would end the run");
  }
  const double loss = loss_limit_within_balance(amounts.initial_balance, amounts.max_loss);
  for (const auto& [sum, balance] :
       {std::pair{"initial balance + goal", amounts.initial_balance + amounts.goal},
        std::pair{"initial balance - loss limit", amounts.initial_balance - loss}}) {
    if (std::isfinite(balance) && std::fabs(balance) >= kLargestCentsAmount) {
      throw recorded.refused(std::string("the recorded ") + sum + " is out of range: " +
                             format_amount(balance) + ", and a double holds the cents of " +
                             "balances below " + largest_cents_text() + " either side of zero");
    }
  }
}

// The settings of the run from its row.
void take_settings(const RecordedRun& recorded, LiveOptions& options) {
  if (!recorded.field("seed").empty()) {
    options.wheel.seed = recorded.whole("seed", 0, std::numeric_limits<std::uint64_t>::max());
  }
  take_table(recorded, options.choice);
  take_amounts(recorded, options.amounts);
  constexpr auto kMostCount = static_cast<std::uint64_t>(std::numeric_limits<long long>::max());
  options.prog = static_cast<long long>(recorded.whole("prog", 1, kMostProg));
  options.pause = static_cast<long long>(recorded.whole("pause", 0, kMostCount));
  options.pause_time = static_cast<long long>(recorded.whole("pause_time", 0, kMostCount));
  options.light = static_cast<long long>(recorded.whole("light", 0, kMostCount));
  options.mode = recorded.one_of("mode", {std::string(kAgressive), std::string(kConservative)},
                                 "a mode of the strategy");
  options.live_stats = recorded.one_of("live_stats", {"yes", "no"}, "yes or no") == "yes";
  options.real_time = recorded.one_of("clock", {"virtual", "real"}, "virtual or real") == "real";
  options.settings_file = false;
}

}  // namespace

void apply_repeat(LiveOptions& options) {
  const auto [file, run_id] = repeat_target(options.repeat, options.out);
  if (run_id.empty() || run_id.find_first_not_of("0123456789") != std::string::npos) {
    throw std::invalid_argument(
        "--repeat: must name a run as FILE:ID or as the ID of a run in "
        "--out, not '" +
        options.repeat + "'");
  }
  if (file.empty()) {
    throw std::invalid_argument("--repeat: the file name is missing before ':" + run_id +
                                "'; name a run as FILE:ID, or as the ID of a run in --out");
  }
  std::error_code unknown;
  if (std::filesystem::is_directory(file, unknown)) {
    throw std::invalid_argument(file.string() + " is a folder, not a records file; name the " +
                                simhost::kRunsFile + " in it: --repeat " +
                                (file / simhost::kRunsFile).string() + ":" + run_id);
  }
  std::vector<std::pair<std::string, std::string>> row;
  try {
    row = simhost::read_run_row(file, run_id);
  } catch (const std::filesystem::filesystem_error& error) {
    throw std::invalid_argument(file.string() + ": " + file_failure_reason(error));
  }
  const RecordedRun recorded(std::move(row), file.string(), run_id);
  check_repeatable(recorded, options);
  take_settings(recorded, options);
}

}  // namespace orvanta::cli
