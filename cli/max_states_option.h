// --max-states, the limit of the exact odds' work.

#ifndef ORVANTA_CLI_MAX_STATES_OPTION_H_
#define ORVANTA_CLI_MAX_STATES_OPTION_H_

#include <CLI/CLI.hpp>
#include <cstdint>
#include <string>

namespace orvanta::cli {

// --max-states, the limit of the exact odds' work, into `max_states`;
// `help` says what it refuses.
void add_max_states_option(CLI::App& command, std::uint64_t& max_states, const std::string& help);

}  // namespace orvanta::cli

#endif  // ORVANTA_CLI_MAX_STATES_OPTION_H_
