// The embedded host's pointer: a screen of a given size (1366 x 768 unless
// told otherwise) on which every movement and button press is recorded with
// the clock's time, and the screen-size queries are counted. A movement over
// a time takes that time as the host's own (host_time.h): on a virtual clock
// it shows in the clock but not among its recorded sleeps.

#ifndef ORVANTA_SIMHOST_RECORDING_POINTER_H_
#define ORVANTA_SIMHOST_RECORDING_POINTER_H_

#include <vector>

#include "simhost/host_time.h"
#include "simhost/virtual_clock.h"
#include "strategy/host/clock.h"
#include "strategy/host/pointer.h"

namespace orvanta::simhost {

struct PointerEvent {
  enum class Kind { kMoveTo, kMoveOver, kPress, kRelease, kSetPosition };

  double time;  // clock time when the event began
  Kind kind;
  double x, y;     // where the pointer went, or stood for a press or release
  double seconds;  // the length of a movement over a time, else 0

  friend bool operator==(const PointerEvent&, const PointerEvent&) = default;
};

class RecordingPointer final : public Pointer {
 public:
  // REQUIRES: both sides above zero, else std::invalid_argument. `clock`
  // and `host_time` must outlive the pointer.
  RecordingPointer(Clock& clock, HostTime& host_time, ScreenSize size = {1366, 768});
  // On a virtual clock, whose time is also the host's.
  explicit RecordingPointer(VirtualClock& clock, ScreenSize size = {1366, 768})
      : RecordingPointer(clock, clock, size) {}

  ScreenSize screen_size() override {
    ++screen_size_queries_;
    return size_;
  }
  void move_to(double x, double y) override;
  // REQUIRES: seconds >= 0, else std::invalid_argument.
  void move_over(double x, double y, double seconds) override;
  void press() override;
  void release() override;
  void set_position(double x, double y) override;

  const std::vector<PointerEvent>& events() const { return events_; }
  int screen_size_queries() const { return screen_size_queries_; }
  double x() const { return x_; }
  double y() const { return y_; }
  bool pressed() const { return pressed_; }

 private:
  Clock& clock_;
  HostTime& host_time_;
  ScreenSize size_;
  double x_, y_;  // starts in the middle of the screen
  bool pressed_ = false;
  int screen_size_queries_ = 0;
  std::vector<PointerEvent> events_;
};

}  // namespace orvanta::simhost

#endif  // ORVANTA_SIMHOST_RECORDING_POINTER_H_
