// The embedded host's own time: the table waiting for its next phase, the
// pointer moving over a time.
//
// On a virtual clock the host's time moves the clock on without recording a
// sleep, so that the clock's record of sleeps holds the library's waits and
// nothing else; on any other clock the host sleeps for real.

#ifndef ORVANTA_SIMHOST_HOST_TIME_H_
#define ORVANTA_SIMHOST_HOST_TIME_H_

#include "strategy/host/clock.h"

namespace orvanta::simhost {

// Lets `seconds` pass (nothing for zero or less).
void host_wait(Clock& clock, double seconds);

}  // namespace orvanta::simhost

#endif  // ORVANTA_SIMHOST_HOST_TIME_H_
