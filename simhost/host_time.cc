#include "simhost/host_time.h"

#include "simhost/virtual_clock.h"

namespace orvanta::simhost {

void host_wait(Clock& clock, double seconds) {
  if (!(seconds > 0)) return;
  if (auto* virtual_clock = dynamic_cast<VirtualClock*>(&clock)) {
    virtual_clock->advance(seconds);
  } else {
    clock.sleep(seconds);
  }
}

}  // namespace orvanta::simhost
