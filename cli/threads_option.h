// --threads: how many threads the estimates use, all cores by default; the
// answer is the same on any number.

#ifndef ORVANTA_CLI_THREADS_OPTION_H_
#define ORVANTA_CLI_THREADS_OPTION_H_

#include <CLI/CLI.hpp>

namespace orvanta::cli {

struct ThreadsOption {
  unsigned threads = 0;  // 0: all cores

  void add_to(CLI::App& command);
};

}  // namespace orvanta::cli

#endif  // ORVANTA_CLI_THREADS_OPTION_H_
