// The usage error of a command line that CLI11 refused, with the nearest
// valid name where one is near enough ("did you mean 'percentage'?").

#ifndef ORVANTA_CLI_USAGE_ERROR_H_
#define ORVANTA_CLI_USAGE_ERROR_H_

#include <CLI/CLI.hpp>
#include <optional>
#include <string>
#include <vector>

namespace orvanta::cli {

// The usage error for a command line that CLI11 refused, or would report as
// something else: an unknown subcommand (reported as a missing one) or an
// unknown option (not named when an option is also missing), with the
// nearest valid name where one is near enough ("did you mean 'percentage'?").
// Prints it the way CLI11 prints its own and gives the exit status: 0 for
// --help and --version, 2 else.
int report_usage_error(CLI::App& app, const CLI::ParseError& error);

// Of `known`, the name nearest to `word` by edit distance, if it is near
// enough to be what was meant (at most a third of the word's letters
// differ); the first such name on a tie.
std::optional<std::string> nearest_name(const std::string& word,
                                        const std::vector<std::string>& known);

}  // namespace orvanta::cli

#endif  // ORVANTA_CLI_USAGE_ERROR_H_
