// The help of the orvanta command: wrapped to the width of the terminal and
// ending with examples of each subcommand.

#ifndef ORVANTA_CLI_HELP_TEXT_H_
#define ORVANTA_CLI_HELP_TEXT_H_

#include <CLI/CLI.hpp>
#include <cstddef>
#include <string>
#include <string_view>

namespace orvanta::cli {

// The width that help wraps to: COLUMNS when it holds a whole number (at
// least kNarrowestHelp), else the terminal's width when standard output is
// a terminal, else 80.
inline constexpr std::size_t kNarrowestHelp = 20;
std::size_t help_width();

// `text` with every line longer than `width` columns broken at spaces: an
// option's description goes on under its own column, a paragraph under its
// first word, and a line of the "Examples:" section, a command, ends each of
// its broken lines with " \" so that it still runs as one. A word longer
// than a line is cut.
std::string wrap_help(std::string_view text, std::size_t width);

// Gives the command and each of its subcommands the wrapping help and its
// examples, as the last section of its help. Call it after the subcommands
// are added.
void add_help_text(CLI::App& app);

}  // namespace orvanta::cli

#endif  // ORVANTA_CLI_HELP_TEXT_H_
