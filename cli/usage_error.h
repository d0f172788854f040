// The usage error of a command line that CLI11 refused, with the nearest
// valid name where one is near enough ("did you mean 'percentage'?").

#ifndef ORVANTA_CLI_USAGE_ERROR_H_
#define ORVANTA_CLI_USAGE_ERROR_H_

#include <CLI/CLI.hpp>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/nearest_name.h"

namespace orvanta::cli {

// The usage error for a command line that CLI11 refused, or would report as
// something else: an unknown subcommand (reported as a missing one) or an
// unknown option (not named when an option is also missing), with the
// nearest valid name where one is near enough ("did you mean 'percentage'?").
// Prints it on one line, "orvanta: error: ...; see 'orvanta odds --help'"
// (" See ..." after a question), as the registration tool ends its own, and
// gives the exit status: 0 for --help and --version, 2 else.
int report_usage_error(CLI::App& app, const CLI::ParseError& error);

// Of `known`, the name nearest to `word`, if it is near enough to be what
// was meant.
using base::nearest_name;

// The words of the command line after the program's name, as CLI11's parse
// takes them (last first), each long option given by a unique prefix of its
// name written out in full, the way Python's argparse takes one: "--bas
// 0.1" and "--bas=0.1" are "--base-unit 0.1" where no other option of the
// subcommand starts with "--bas". A name that is an option's whole name is
// that option, even when another starts with it ("--pause" beside
// "--pause-time"). A prefix of several names is refused with a
// CLI::ParseError listing them; a word after "--" is left as it is. A flag
// given a value after '=' ("--help=x", "-V=1", "--json=") is refused with a
// CLI::ParseError: "--help takes no value, not 'x'".
std::vector<std::string> command_line_words(const CLI::App& app, int argc, const char* const* argv);

// Adds `check` to the checks that run once the command line of `command`
// is read, in the order they were added, before any callback of the
// command: a value that no run can be played with is refused there, by a
// CLI::ValidationError naming the option as typed, as a usage error (exit
// 2) before anything is printed.
void add_usage_check(CLI::App& command, std::function<void()> check);

}  // namespace orvanta::cli

#endif  // ORVANTA_CLI_USAGE_ERROR_H_
