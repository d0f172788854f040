#include "cli/common.h"

#include <charconv>
#include <iostream>
#include <random>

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

std::string format_amount(double value) {
  char buffer[64];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  std::string text(buffer, end);
  if (text.find_first_of(".eni") == std::string::npos) text += ".0";
  return text;
}

}  // namespace orvanta::cli
