// orvanta --completions bash: the command's bash completion, made from the
// command's own definition so that it names every subcommand and option
// that the command takes.

#ifndef ORVANTA_CLI_COMPLETIONS_H_
#define ORVANTA_CLI_COMPLETIONS_H_

#include <CLI/CLI.hpp>
#include <string>

namespace orvanta::cli {

// The bash completion script of `app`: its subcommands, and each one's
// options, as help shows them.
std::string bash_completion(CLI::App& app);

// The option --completions bash, which prints bash_completion(app) and
// exits.
void add_completions_option(CLI::App& app);

}  // namespace orvanta::cli

#endif  // ORVANTA_CLI_COMPLETIONS_H_
