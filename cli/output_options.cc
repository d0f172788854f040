/*
 * Binds both flags to the struct's own fields by reference, so the object must stay alive until
 * the command it was added to is parsed.
 */
#include "cli/output_options.h"

namespace orvanta::cli {

void OutputOptions::add_to(CLI::App& command) {
  command.add_flag("--json", json,
                   "Answer with one JSON object on standard output: the answer, the inputs, the "
                   "seed and the figures behind the answer, in full precision");
  command.add_flag("--full-precision", full_precision,
                   "Print amounts and percentages in full precision instead of with two "
                   "decimals");
}

}  // namespace orvanta::cli
