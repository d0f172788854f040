/*
 * Binds a 64-bit limit of at least 1 to an option; `max_states` must outlive parsing, which writes
 * to it.
 */
#include "cli/max_states_option.h"

#include <limits>

#include "cli/whole_number.h"

namespace orvanta::cli {

void add_max_states_option(CLI::App& command, std::uint64_t& max_states, const std::string& help) {
  command.add_option("--max-states", max_states, help)
      ->capture_default_str()
      ->check(whole_number(1, std::numeric_limits<std::uint64_t>::max()));
}

}  // namespace orvanta::cli
