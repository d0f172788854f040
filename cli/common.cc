/*
 * Registers the options that subcommands share, then turns the parsed values into a spin source,
 * JSON inputs and printed text. Each option group binds its own fields to the command, so the
 * group must stay in place until parsing is done, and its values mean something only after that.
 * Validators judge the raw text before CLI11 converts it. Answers leave through print_json on
 * standard output, while the drawn seed and the console's lines go to standard error. When parsing
 * fails, report_usage_error looks at the words left over to find a more telling message than
 * CLI11's.
 */
#include "cli/common.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <random>
#include <string_view>

#include "cli/json_text.h"
#include "parallel/thread_pool.h"
#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include "simhost/catalogue.h"
#include "simhost/join.h"
#include "simhost/text.h"

namespace orvanta::cli {

CLI::Validator whole_number(std::uint64_t least, std::uint64_t most) {
  const std::string wanted =
      "must be a whole number from " + std::to_string(least) + " to " + std::to_string(most);
  // The limits and the message are captured by value, since the validator lives on after this call
  // returns.
  return CLI::Validator(
      [=](std::string& text) -> std::string {
        std::uint64_t value = 0;
        const char* end = text.data() + text.size();
        // For an unsigned value, from_chars takes no sign and no leading space, so "-1", "+5" and
        // " 5" are refused. "12x" stops before the end, and a number beyond 64 bits sets `error`.
        const auto [stop, error] = std::from_chars(text.data(), end, value);
        if (text.empty() || error != std::errc() || stop != end || value < least || value > most) {
          return wanted;
        }
        return {};
      },
      "");
}

CLI::Validator whole_count() {
  // The upper limit is the largest long long, so an accepted count also fits the signed type.
  return whole_number(0, static_cast<std::uint64_t>(std::numeric_limits<long long>::max()));
}

namespace {

// Where kLargestCentsAmount is told: "35184372088832 (2^45)".
std::string largest_cents_text() {
  // The cast to an integer keeps std::to_string from adding six decimals.
  return std::to_string(static_cast<long long>(kLargestCentsAmount)) + " (2^45)";
}

}  // namespace

const CLI::Validator kAmount(
    [](std::string& text) -> std::string {
      if (text.empty()) return "must be an amount, not empty";
      char* end = nullptr;
      // `end` shows how much of the text was a number: for "12abc" it stops at the 'a', and the
      // text is passed on. An empty result means accepted.
      const double value = std::strtod(text.c_str(), &end);
      // A text that is no number is for CLI11's conversion to refuse.
      if (end != text.c_str() + text.size() || !std::isfinite(value)) return {};
      if (std::fabs(value) < kLargestCentsAmount) return {};
      return "a double cannot hold the cents of " + text + ": amounts must stay below " +
             largest_cents_text() + " either side of zero";
    },
    "", "AMOUNT");

void check_balance_range(double initial_balance, double goal, double max_loss) {
  const auto check = [&](const char* option, const char* sum, double balance) {
    // fabs covers balances below zero too: -2e13 with a loss limit of 2e13 reaches -4e13 and is
    // refused.
    if (!std::isfinite(balance) || std::fabs(balance) < kLargestCentsAmount) return;
    throw CLI::ValidationError(option, std::string("a double cannot hold the cents of ") + sum +
                                           " = " + format_amount(balance) +
                                           ": a run's balances must stay below " +
                                           largest_cents_text() + " either side of zero");
  };
  // The goal is checked first, so when both ends are out of range only --goal is reported.
  check("--goal", "initial balance + goal", initial_balance + goal);
  check("--max-loss", "initial balance - max loss", initial_balance - max_loss);
}

void Amounts::check_balance_range() const {
  cli::check_balance_range(initial_balance, goal, max_loss);
}

CLI::Validator prog_number() { return whole_number(1, kMostProg); }

namespace {

// Edits (a letter put in, taken out, changed, or two neighbours swapped)
// that turn `a` into `b`.
std::size_t edit_distance(std::string_view a, std::string_view b) {
  // d[i][j] is the distance between the first i letters of `a` and the first j of `b`. The first
  // column and row compare with an empty text, which costs one edit per letter.
  std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
  for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t change = a[i - 1] == b[j - 1] ? 0 : 1;
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + change});
      // Two swapped neighbours count as one edit, not two changes: "gaol" is 1 away from "goal".
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
      }
    }
  }
  return d[a.size()][b.size()];
}

// "; did you mean 'x'?" for the nearest of `known`, or nothing.
std::string suggestion(const std::string& word, const std::vector<std::string>& known) {
  const auto nearest = nearest_name(word, known);
  return nearest ? "; did you mean '" + *nearest + "'?" : "";
}

// The names that a command line may give a command's options: --long and -s.
std::vector<std::string> option_names(const CLI::App& command) {
  std::vector<std::string> names;
  for (const CLI::Option* option : command.get_options()) {
    // CLI11 keeps the names without dashes; they are put back so that a typed "--sedd" is compared
    // like with like.
    for (const std::string& name : option->get_lnames()) names.push_back("--" + name);
    for (const std::string& name : option->get_snames()) names.push_back("-" + name);
  }
  return names;
}

// The subcommands that help shows; a hidden one has no group.
std::vector<const CLI::App*> shown_subcommands(CLI::App& app) {
  std::vector<const CLI::App*> shown;
  // An empty filter gives all declared subcommands, whereas the call without an argument in
  // report_usage_error gives those that the command line chose.
  for (const CLI::App* command : app.get_subcommands({})) {
    if (!command->get_group().empty()) shown.push_back(command);
  }
  return shown;
}

}  // namespace

std::optional<std::string> nearest_name(const std::string& word,
                                        const std::vector<std::string>& known) {
  // The dashes of an option are no letters of its name.
  const std::size_t letters = word.size() - std::min(word.find_first_not_of('-'), word.size());
  // At least one edit is allowed, however short the word: "--sedd" has 4 letters and allows 1,
  // "percentge" has 9 and allows 3.
  const std::size_t allowed = std::max<std::size_t>(1, letters / 3);
  std::optional<std::string> best;
  // Starting one above the limit lets the single strict comparison below both enforce the limit
  // and keep the first name on a tie.
  std::size_t best_distance = allowed + 1;
  for (const std::string& name : known) {
    const std::size_t distance = edit_distance(word, name);
    if (distance < best_distance) {
      best = name;
      best_distance = distance;
    }
  }
  return best;
}

// Builds a message of its own where the leftover words explain the failure; where `message` stays
// empty, CLI11 prints the original error.
int report_usage_error(CLI::App& app, const CLI::ParseError& error) {
  if (error.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success)) return app.exit(error);
  std::string message;
  const auto chosen = app.get_subcommands();
  if (chosen.empty()) {
    // A first word that is not an option was meant as the subcommand.
    const std::vector<std::string> words = app.remaining();
    if (!words.empty() && !words.front().empty() && words.front()[0] != '-') {
      const auto shown = shown_subcommands(app);
      std::vector<std::string> names;
      for (const CLI::App* command : shown) names.push_back(command->get_name());
      message = "unknown subcommand '" + words.front() + "'; the subcommands are " +
                simhost::join(names, ", ") + suggestion(words.front(), names);
    } else if (!words.empty() && words.front().size() > 1) {
      // A mistyped option of the command itself, when one is near.
      const std::string name = words.front().substr(0, words.front().find('='));
      const std::string near = suggestion(name, option_names(app));
      // Without a near name the original error stands, unlike an unknown subcommand, which is
      // reported either way.
      if (!near.empty()) message = "unknown option '" + name + "' of orvanta" + near;
    }
  } else {
    for (const CLI::App* command : chosen) {
      for (const std::string& word : command->remaining()) {
        // Leftover words that are no option, and a lone "-", are passed over; the first unknown
        // option found is the one reported.
        if (word.size() < 2 || word[0] != '-') continue;
        const std::string name = word.substr(0, word.find('='));
        message = "unknown option '" + name + "' of orvanta " + command->get_name() +
                  suggestion(name, option_names(*command));
        break;
      }
      if (!message.empty()) break;
    }
  }
  // CLI11 has an exit code for each kind of error; all but 0 become 2.
  if (message.empty()) return app.exit(error) == 0 ? 0 : 2;
  app.exit(CLI::ParseError(message, CLI::ExitCodes::ExtrasError));
  return 2;
}

void WheelOptions::add_to(CLI::App& command) {
  command.add_option("--seed", seed, "Seed of the simulated wheel, to repeat an answer")
      ->check(whole_number(0, std::numeric_limits<std::uint64_t>::max()));
  // --seed has to be added before this, because excludes looks the option up by its name.
  command
      .add_option("--spins", spins,
                  "Replay these pockets instead of spinning the wheel, e.g. 0,20,5,8")
      ->delimiter(',')
      ->check(CLI::Range(0, 36))
      ->excludes("--seed");
}

std::optional<std::uint64_t> WheelOptions::with_source(
    const std::function<void(wheel::SeededWheel&)>& use_wheel,
    const std::function<void(wheel::ScriptedSpins&)>& use_script) const {
  return with_seed(
      [&](std::uint64_t chosen) {
        // The wheel lives only during this call, so `use_wheel` must not keep a reference to it.
        wheel::SeededWheel wheel(chosen);
        use_wheel(wheel);
      },
      use_script);
}

void ThreadsOption::add_to(CLI::App& command) {
  command
      .add_option("--threads", threads,
                  "Threads for the runs, chips or series (default: all " +
                      std::to_string(parallel::all_cores()) +
                      " cores); the answer is the same on any number")
      ->check(whole_number(1, 4096));
}

// Calls exactly one of the two functions, once. Given pockets come first, then a given seed, then
// a drawn one.
std::optional<std::uint64_t> WheelOptions::with_seed(
    const std::function<void(std::uint64_t)>& use_seed,
    const std::function<void(wheel::ScriptedSpins&)>& use_script) const {
  if (!spins.empty()) {
    wheel::ScriptedSpins script(std::vector<double>(spins.begin(), spins.end()));
    use_script(script);
    return std::nullopt;
  }
  std::uint64_t chosen = 0;
  if (seed) {
    chosen = *seed;
  } else {
    std::random_device device;
    // Two 32-bit draws fill the upper and lower halves. Widening the first before the shift
    // matters: shifting a 32-bit value by 32 is undefined.
    chosen = (std::uint64_t{device()} << 32) ^ device();
    // Told before the work starts, so the seed is known even if the run is broken off.
    std::cerr << "orvanta: wheel seed " << chosen << " (--seed " << chosen << " repeats this)\n";
  }
  use_seed(chosen);
  return chosen;
}

Json WheelOptions::seed_json(const std::optional<std::uint64_t>& seed) {
  return seed ? Json(*seed) : Json(nullptr);
}

// All the options are required, so a run without a goal or loss limit has to say so by typing inf.
void Amounts::add_to(CLI::App& command, bool with_base_unit) {
  if (with_base_unit) {
    command.add_option("--base-unit", base_unit, "Chip value staked per street at level 1")
        ->required()
        ->check(kAmount);
  }
  command.add_option("--initial-balance", initial_balance, "Balance at the start of a run")
      ->required()
      ->check(kAmount);
  command.add_option("--goal", goal, "Profit at which a run has succeeded; inf: never reached")
      ->required()
      ->check(kAmount);
  command.add_option("--max-loss", max_loss, "Loss limit of a run; inf: no limit")
      ->required()
      ->check(kAmount);
}

Json Amounts::to_json(bool with_base_unit) const {
  Json inputs = Json::object();
  // Left out altogether, not given as 0, for a command that takes no base unit.
  if (with_base_unit) inputs["base_unit"] = json_number(base_unit);
  inputs["initial_balance"] = json_number(initial_balance);
  inputs["goal"] = json_number(goal);
  inputs["max_loss"] = json_number(max_loss);
  return inputs;
}

void OutputOptions::add_to(CLI::App& command) {
  command.add_flag("--json", json,
                   "Answer with one JSON object on standard output: the answer, the inputs, the "
                   "seed and the figures behind the answer, in full precision");
  command.add_flag("--full-precision", full_precision,
                   "Print amounts and percentages in full precision instead of with two "
                   "decimals");
}

// The defaults must be in the fields before add_to runs, since capture_default_str copies the
// current values into the help text.
TableChoice::TableChoice()
    : casino(simhost::kDefaultCasino),
      table(simhost::kDefaultTable),
      currency(simhost::kDefaultCurrency) {}

void TableChoice::add_to(CLI::App& command) {
  command.add_option("--casino", casino, "Casino of the table")->capture_default_str();
  command.add_option("--table", table, "Table of the casino")->capture_default_str();
  command.add_option("--currency", currency, "Currency of the chips")->capture_default_str();
  std::string known = "\nTables of the embedded host:\n";
  for (const auto& line : simhost::Catalogue::builtin().describe()) known += "  " + line + "\n";
  command.footer(known);
}

void TableChoice::add_json(Json& inputs) const {
  inputs["casino"] = casino;
  inputs["table"] = table;
  inputs["currency"] = currency;
}

std::string format_amount(double value, bool full_precision) {
  if (full_precision || !std::isfinite(value)) return simhost::amount_text(value);
  // Room enough for any double: the largest has 309 digits before the point, and a sign, the point
  // and two decimals make 313.
  char text[400];
  const auto [end, error] =
      std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 2);
  if (error != std::errc()) return simhost::amount_text(value);
  std::string fixed(text, end);
  // A tiny negative value is no loss worth a sign.
  return fixed == "-0.00" ? "0.00" : fixed;
}

std::string format_percentage(double percent, bool full_precision) {
  return format_amount(percent, full_precision);
}

// Handled here because nlohmann's own dump would write null for these values, and an infinite goal
// could not be told from NaN.
Json json_number(double value) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
  return value;
}

void print_json(const Json& answer) { std::cout << json_text(answer) << '\n'; }

namespace {

class StandardError final : public Console {
 public:
  // std::endl flushes, so a notice is seen while the work it announces is still running.
  void print_line(std::string_view line) override { std::cerr << line << std::endl; }
};

}  // namespace

Console& notice_console() {
  // One console for the whole program, made at the first call, so the returned reference stays
  // valid for callers that keep it.
  static StandardError console;
  return console;
}

// Asks about standard error, not standard output: sending the answer to a file does not change the
// result.
bool notices_on_terminal() {
#ifdef _WIN32
  return _isatty(_fileno(stderr)) != 0;
#else
  return isatty(STDERR_FILENO) != 0;
#endif
}

}  // namespace orvanta::cli
