/*
 * Spends positive host time as sleeps on the clock; NaN passes nothing.
 */
#include "simhost/host_time.h"

namespace orvanta::simhost {

void SleepingHostTime::pass(double seconds) {
  if (seconds > 0) clock_.sleep(seconds);
}

}  // namespace orvanta::simhost
