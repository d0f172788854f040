#include "cli/common.h"

#include <iostream>
#include <random>

#include "simhost/catalogue.h"
#include "simhost/text.h"

namespace orvanta::cli {

void WheelOptions::add_to(CLI::App& command) {
  command.add_option("--seed", seed, "Seed of the simulated wheel, to repeat an answer");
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
  simhost::SeededWheel wheel(chosen);
  use_wheel(wheel);
}

void Amounts::add_to(CLI::App& command, bool with_base_unit) {
  if (with_base_unit) {
    command.add_option("--base-unit", base_unit, "Chip value staked per street at level 1")
        ->required();
  }
  command.add_option("--initial-balance", initial_balance, "Balance at the start of a run")
      ->required();
  command.add_option("--goal", goal, "Profit at which a run has succeeded")->required();
  command.add_option("--max-loss", max_loss, "Loss limit of a run")->required();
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
