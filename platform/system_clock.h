// The machine's own clock (platform/system_clock.cc, target
// Orvanta::platform): the real time, real sleeps and the local date. The
// core never calls it; it is handed a Clock. Only the programs' main and
// the Python module's import pick it.

#ifndef ORVANTA_PLATFORM_SYSTEM_CLOCK_H_
#define ORVANTA_PLATFORM_SYSTEM_CLOCK_H_

#include "strategy/host/clock.h"

namespace orvanta {

// The one real clock of the process; it lives until the process ends.
Clock& system_clock();

}  // namespace orvanta

#endif  // ORVANTA_PLATFORM_SYSTEM_CLOCK_H_
