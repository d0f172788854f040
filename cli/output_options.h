// --json and --full-precision, which every subcommand takes: the answer as
// one JSON object, or its amounts in full precision.

#ifndef ORVANTA_CLI_OUTPUT_OPTIONS_H_
#define ORVANTA_CLI_OUTPUT_OPTIONS_H_

#include <CLI/CLI.hpp>

namespace orvanta::cli {

struct OutputOptions {
  bool json = false;
  bool full_precision = false;

  void add_to(CLI::App& command);
};

}  // namespace orvanta::cli

#endif  // ORVANTA_CLI_OUTPUT_OPTIONS_H_
