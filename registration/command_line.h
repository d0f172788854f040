// The command line of the program Add_strategy_Orvanta.
//
//   Add_strategy_Orvanta              one registration run on base_path()
//                                     (registration_run.h), as the host starts it
//   Add_strategy_Orvanta --check      what a run would do there (check_run); no change
//   Add_strategy_Orvanta -h | --help  what the tool does, where it looks, the options
//   Add_strategy_Orvanta -V | --version
//                                     "Add_strategy_Orvanta <version>", as orvanta -V
//                                     tells its own
//
// A run ends with status 0 when it did its work (every step succeeded, or
// was done already) and 1 when a step failed or it could not take its lock
// (the step says so on `out`, with the messages of code_insertion.h); the
// others end with status 0, also when a step of the check fails. Finding
// the host's folder is a failure of its own: "An error occurred: ..." on
// `err`, status 1. Anything
// else on the command line (an unknown argument, or a second one) is a usage
// error: one line on `err` naming the argument, a pointer to --help, status
// 2, and nothing is read or changed.

#ifndef ORVANTA_REGISTRATION_COMMAND_LINE_H_
#define ORVANTA_REGISTRATION_COMMAND_LINE_H_

#include <iostream>
#include <span>
#include <string_view>

namespace orvanta::registration {

inline constexpr int kUsageError = 2;

// The project's version, as the build sets it.
std::string_view tool_version();

// Runs the program with `arguments` (without the program's own name) and
// returns its exit status.
int tool_main(std::span<const std::string_view> arguments, std::ostream& out = std::cout,
              std::ostream& err = std::cerr);

}  // namespace orvanta::registration

#endif  // ORVANTA_REGISTRATION_COMMAND_LINE_H_
