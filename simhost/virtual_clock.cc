/*
 * Counts and totals a sleep before the listener runs, so its figures include it.
 */
#include "simhost/virtual_clock.h"

namespace orvanta::simhost {

void VirtualClock::sleep(double seconds) {
  if (recording_) sleeps_.push_back(seconds);
  ++sleep_count_;
  slept_ += seconds;
  advance(seconds);
  if (listener_) listener_(seconds);
}

}  // namespace orvanta::simhost
