// The process's standard error as a Console (platform/console.cc, target
// Orvanta::platform): where a program's notices and errors go. The core
// never calls it; it is handed a Console.

#ifndef ORVANTA_PLATFORM_CONSOLE_H_
#define ORVANTA_PLATFORM_CONSOLE_H_

#include "strategy/host/console.h"

namespace orvanta {

// Each line goes to standard error whole, followed by a line break, and is
// flushed at once (so it shows between the lines of standard output).
Console& standard_error();

}  // namespace orvanta

#endif  // ORVANTA_PLATFORM_CONSOLE_H_
