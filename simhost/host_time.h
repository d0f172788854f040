// The embedded host's own time: the table waiting for its next phase, the
// pointer moving over a time.
//
// Whoever builds the host says how its time passes. On a virtual clock the
// host's time moves the clock on without recording a sleep (VirtualClock is
// a HostTime), so that the clock's record of sleeps holds the library's
// waits and nothing else; on the machine's clock the host sleeps for real
// (SleepingHostTime).

#ifndef ORVANTA_SIMHOST_HOST_TIME_H_
#define ORVANTA_SIMHOST_HOST_TIME_H_

#include "strategy/host/clock.h"

namespace orvanta::simhost {

class HostTime {
 public:
  virtual ~HostTime() = default;

  // Lets `seconds` pass (nothing for zero or less).
  virtual void pass(double seconds) = 0;
};

// The host's time spent as sleeps on a clock.
class SleepingHostTime final : public HostTime {
 public:
  // `clock` must outlive this.
  explicit SleepingHostTime(Clock& clock) : clock_(clock) {}

  void pass(double seconds) override;

 private:
  Clock& clock_;
};

}  // namespace orvanta::simhost

#endif  // ORVANTA_SIMHOST_HOST_TIME_H_
