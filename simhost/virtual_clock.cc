#include "simhost/virtual_clock.h"

namespace orvanta::simhost {

void VirtualClock::sleep(double seconds) {
  sleeps_.push_back(seconds);
  advance(seconds);
  if (listener_) listener_(seconds);
}

}  // namespace orvanta::simhost
