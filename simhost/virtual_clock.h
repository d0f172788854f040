// A virtual clock: time moves only when somebody sleeps on it, at once, and
// every sleep is recorded (unless told not to: a long run on the embedded
// host keeps only their count and sum). The embedded host's table and the library's
// waits share one such clock, so a live run of hundreds of rounds takes
// milliseconds and tests can check every wait. As the host's time (see
// host_time.h) it moves on without recording a sleep.

#ifndef ORVANTA_SIMHOST_VIRTUAL_CLOCK_H_
#define ORVANTA_SIMHOST_VIRTUAL_CLOCK_H_

#include <functional>
#include <vector>

#include "simhost/host_time.h"
#include "strategy/host/clock.h"

namespace orvanta::simhost {

class VirtualClock final : public Clock, public HostTime {
 public:
  explicit VirtualClock(double start = 0, LocalDate date = {2026, 1, 1})
      : now_(start), date_(date) {}

  double now() override { return now_; }

  // Moves the time on by `seconds` (nothing for zero or less), records the
  // sleep and then tells the listener, if any.
  void sleep(double seconds) override;

  LocalDate today() override { return date_; }

  void set_today(LocalDate date) { date_ = date; }

  // Moves the time on without recording a sleep (the host's own time).
  void advance(double seconds) {
    if (seconds > 0) now_ += seconds;
  }
  void pass(double seconds) override { advance(seconds); }

  // Called after every sleep, with the clock already moved on.
  void on_sleep(std::function<void(double seconds)> listener) { listener_ = std::move(listener); }

  // Every sleep while recording, in order; and, recorded or not, how many
  // there were and how long they took in all.
  const std::vector<double>& sleeps() const { return sleeps_; }
  long long sleep_count() const { return sleep_count_; }
  double slept() const { return slept_; }

  // On by default. Off, sleeps() stays as it is.
  void record_sleeps(bool on) { recording_ = on; }

 private:
  double now_;
  LocalDate date_;
  std::vector<double> sleeps_;
  bool recording_ = true;
  long long sleep_count_ = 0;
  double slept_ = 0;
  std::function<void(double)> listener_;
};

}  // namespace orvanta::simhost

#endif  // ORVANTA_SIMHOST_VIRTUAL_CLOCK_H_
