// --json and --full-precision, which every subcommand takes: the answer as
// one JSON object, or its amounts in full precision.

#ifndef ORVANTA_CLI_OUTPUT_OPTIONS_H_
#define ORVANTA_CLI_OUTPUT_OPTIONS_H_

#include <CLI/CLI.hpp>
#include <string>

namespace orvanta::cli {

struct OutputOptions {
  bool json = false;
  bool full_precision = false;

  void add_to(CLI::App& command);
};

// The check of an option that names a file or a folder: an empty name
// names none, and is refused ("must name the output folder, not empty")
// before the work starts, not found missing once it ends. `what` is what it
// names: "the output folder".
CLI::Validator named_path(const std::string& what);

// The check of an --out that names an SVG picture: a name of another kind
// of picture (x.png, x.pdf, ...) is refused with the name it would have
// ("the map is drawn as SVG, not PNG: name it x.svg"), not written as SVG
// under it. `what` names the picture: "the map".
CLI::Validator svg_file_name(const std::string& what);

}  // namespace orvanta::cli

#endif  // ORVANTA_CLI_OUTPUT_OPTIONS_H_
