// Where the command's notices go: standard error, so that standard output
// holds the answer alone.

#ifndef ORVANTA_CLI_NOTICES_H_
#define ORVANTA_CLI_NOTICES_H_

#include <string>

#include "strategy/host/console.h"

namespace orvanta::cli {

// The console that the command hands the core: the core's notices
// ("Please wait while calculating ...") go to standard error.
Console& notice_console();

// Whether standard error is a terminal, on which a progress line may be
// redrawn in place; in a log every report is a line of its own.
bool notices_on_terminal();

// Why `work` was not done when the system gave no more memory for it
// (std::bad_alloc): "<work> ran out of memory: the system gave this process
// no more".
std::string out_of_memory_text(const std::string& work);

// Keeps a notice about what the command line gave (a loss limit taken as
// the balance), to be told by tell_kept_notices once the whole command line
// is accepted: a command line refused after it says its usage error alone.
void keep_notice(std::string notice);

// Tells the kept notices on standard error, each once, in the order kept.
void tell_kept_notices();

}  // namespace orvanta::cli

#endif  // ORVANTA_CLI_NOTICES_H_
