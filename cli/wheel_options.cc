/*
 * Chooses where the pockets of a run come from: a given list, a given seed or a fresh random seed.
 * with_source builds on with_seed, which makes that choice, calls exactly one of the two callbacks
 * and returns the seed used, or nothing for a list. The wheel or script is a local object, so a
 * callback must not keep a reference to it.
 */
#include "cli/wheel_options.h"

#include <iostream>
#include <limits>
#include <random>

#include "cli/whole_number.h"

namespace orvanta::cli {

void WheelOptions::add_to(CLI::App& command) {
  command.add_option("--seed", seed, "Seed of the simulated wheel, to repeat an answer")
      ->check(whole_number(0, std::numeric_limits<std::uint64_t>::max()));
  command
      .add_option("--spins", spins,
                  "Replay these pockets instead of spinning the wheel, e.g. 0,20,5,8")
      ->delimiter(',')
      ->check(pocket_number())
      ->excludes("--seed");
}

std::optional<std::uint64_t> WheelOptions::with_source(
    const std::function<void(wheel::SeededWheel&)>& use_wheel,
    const std::function<void(wheel::ScriptedSpins&)>& use_script) const {
  return with_seed(
      [&](std::uint64_t chosen) {
        wheel::SeededWheel wheel(chosen);
        use_wheel(wheel);
      },
      use_script);
}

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
    // Two draws fill the 64 bits, the first moved into the upper 32.
    chosen = (std::uint64_t{device()} << 32) ^ device();
    // Goes to standard error, leaving standard output to the answer, and is written before the run
    // so that the seed is known even if the run fails.
    std::cerr << "orvanta: wheel seed " << chosen << " (--seed " << chosen << " repeats this)\n";
  }
  use_seed(chosen);
  return chosen;
}

void WheelOptions::add_json(Json& inputs) const {
  if (!spins.empty()) inputs["spins"] = spins;
}

Json WheelOptions::seed_json(const std::optional<std::uint64_t>& seed) {
  return seed ? Json(*seed) : Json(nullptr);
}

}  // namespace orvanta::cli
