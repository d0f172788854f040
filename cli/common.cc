#include "cli/common.h"

#include <charconv>
#include <iostream>
#include <limits>
#include <random>
#include <string_view>

#include "parallel/thread_pool.h"
#include "simhost/catalogue.h"
#include "simhost/join.h"
#include "simhost/text.h"

namespace orvanta::cli {

CLI::Validator whole_number(std::uint64_t least, std::uint64_t most) {
  const std::string wanted =
      "must be a whole number from " + std::to_string(least) + " to " + std::to_string(most);
  return CLI::Validator(
      [=](std::string& text) -> std::string {
        std::uint64_t value = 0;
        const char* end = text.data() + text.size();
        const auto [stop, error] = std::from_chars(text.data(), end, value);
        if (text.empty() || error != std::errc() || stop != end || value < least || value > most) {
          return wanted;
        }
        return {};
      },
      "");
}

CLI::Validator whole_count() {
  return whole_number(0, static_cast<std::uint64_t>(std::numeric_limits<long long>::max()));
}

const CLI::Validator kNotEmpty(
    [](std::string& text) -> std::string {
      return text.empty() ? "must be an amount, not empty" : std::string();
    },
    "", "NOT EMPTY");

int report_usage_error(CLI::App& app, const CLI::ParseError& error) {
  if (error.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success)) return app.exit(error);
  std::string message;
  const auto chosen = app.get_subcommands();
  if (chosen.empty()) {
    // A first word that is not an option was meant as the subcommand.
    const std::vector<std::string> words = app.remaining();
    if (!words.empty() && !words.front().empty() && words.front()[0] != '-') {
      const std::string known = simhost::join(
          app.get_subcommands({}), ", ",
          [](const CLI::App* command) -> const std::string& { return command->get_name(); });
      message = "unknown subcommand '" + words.front() + "'; the subcommands are " + known;
    }
  } else {
    for (const CLI::App* command : chosen) {
      for (const std::string& word : command->remaining()) {
        if (word.size() < 2 || word[0] != '-') continue;
        const std::string name = word.substr(0, word.find('='));
        message = "unknown option '" + name + "' of orvanta " + command->get_name();
        break;
      }
      if (!message.empty()) break;
    }
  }
  if (message.empty()) return app.exit(error) == 0 ? 0 : 2;
  app.exit(CLI::ParseError(message, CLI::ExitCodes::ExtrasError));
  return 2;
}

void WheelOptions::add_to(CLI::App& command) {
  command.add_option("--seed", seed, "Seed of the simulated wheel, to repeat an answer")
      ->check(whole_number(0, std::numeric_limits<std::uint64_t>::max()));
  command
      .add_option("--spins", spins,
                  "Replay these pockets instead of spinning the wheel, e.g. 0,20,5,8")
      ->delimiter(',')
      ->check(CLI::Range(0, 36))
      ->excludes("--seed");
}

void WheelOptions::with_source(
    const std::function<void(simhost::SeededWheel&)>& use_wheel,
    const std::function<void(simhost::ScriptedSpins&)>& use_script) const {
  with_seed(
      [&](std::uint64_t chosen) {
        simhost::SeededWheel wheel(chosen);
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

void WheelOptions::with_seed(const std::function<void(std::uint64_t)>& use_seed,
                             const std::function<void(simhost::ScriptedSpins&)>& use_script) const {
  if (!spins.empty()) {
    simhost::ScriptedSpins script(std::vector<double>(spins.begin(), spins.end()));
    use_script(script);
    return;
  }
  std::uint64_t chosen = 0;
  if (seed) {
    chosen = *seed;
  } else {
    std::random_device device;
    chosen = (std::uint64_t{device()} << 32) ^ device();
    std::cerr << "orvanta: wheel seed " << chosen << " (--seed " << chosen << " repeats this)\n";
  }
  use_seed(chosen);
}

void Amounts::add_to(CLI::App& command, bool with_base_unit) {
  if (with_base_unit) {
    command.add_option("--base-unit", base_unit, "Chip value staked per street at level 1")
        ->required()
        ->check(kNotEmpty);
  }
  command.add_option("--initial-balance", initial_balance, "Balance at the start of a run")
      ->required()
      ->check(kNotEmpty);
  command.add_option("--goal", goal, "Profit at which a run has succeeded; inf: never reached")
      ->required()
      ->check(kNotEmpty);
  command.add_option("--max-loss", max_loss, "Loss limit of a run; inf: no limit")
      ->required()
      ->check(kNotEmpty);
}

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

std::string format_amount(double value) { return simhost::amount_text(value); }

}  // namespace orvanta::cli
