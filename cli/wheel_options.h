// --seed and --spins: a seeded wheel, or given pockets replayed in order.

#ifndef ORVANTA_CLI_WHEEL_OPTIONS_H_
#define ORVANTA_CLI_WHEEL_OPTIONS_H_

#include <CLI/CLI.hpp>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "cli/json_answer.h"
#include "wheel/wheel.h"

namespace orvanta::cli {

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

  // Adds the replayed pockets, when given, to the inputs of a JSON answer.
  void add_json(Json& inputs) const;

  // The seed as the JSON answer gives it: the number, or null.
  static Json seed_json(const std::optional<std::uint64_t>& seed);
};

}  // namespace orvanta::cli

#endif  // ORVANTA_CLI_WHEEL_OPTIONS_H_
