// Where the command's notices go: standard error, so that standard output
// holds the answer alone.

#ifndef ORVANTA_CLI_NOTICES_H_
#define ORVANTA_CLI_NOTICES_H_

#include "strategy/host/console.h"

namespace orvanta::cli {

// The console that the command hands the core: the core's notices
// ("Please wait while calculating ...") go to standard error.
Console& notice_console();

// Whether standard error is a terminal, on which a progress line may be
// redrawn in place; in a log every report is a line of its own.
bool notices_on_terminal();

}  // namespace orvanta::cli

#endif  // ORVANTA_CLI_NOTICES_H_
