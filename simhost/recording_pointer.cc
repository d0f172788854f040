/*
 * Logs pointer actions as events stamped with the clock's time, and keeps the current position and
 * button state beside them. Each action is recorded before the state changes; a press or release
 * takes its coordinates from the last movement, or from the screen's middle before any.
 */
#include "simhost/recording_pointer.h"

#include <stdexcept>
#include <string>

namespace orvanta::simhost {

RecordingPointer::RecordingPointer(Clock& clock, HostTime& host_time, ScreenSize size)
    : clock_(clock),
      host_time_(host_time),
      size_(size),
      x_(size.width / 2.0),
      y_(size.height / 2.0) {
  if (size.width <= 0 || size.height <= 0) {
    throw std::invalid_argument("a screen of " + std::to_string(size.width) + " x " +
                                std::to_string(size.height) + " pixels has no points");
  }
}

void RecordingPointer::move_to(double x, double y) {
  events_.push_back({clock_.now(), PointerEvent::Kind::kMoveTo, x, y, 0});
  x_ = x;
  y_ = y;
}

void RecordingPointer::move_over(double x, double y, double seconds) {
  // Written as a negation so that NaN is refused too.
  if (!(seconds >= 0)) {
    throw std::invalid_argument("a movement cannot last " + std::to_string(seconds) + " seconds");
  }
  // Recorded before the time passes, so the event carries the movement's start.
  events_.push_back({clock_.now(), PointerEvent::Kind::kMoveOver, x, y, seconds});
  host_time_.pass(seconds);
  x_ = x;
  y_ = y;
}

void RecordingPointer::press() {
  events_.push_back({clock_.now(), PointerEvent::Kind::kPress, x_, y_, 0});
  pressed_ = true;
}

void RecordingPointer::release() {
  events_.push_back({clock_.now(), PointerEvent::Kind::kRelease, x_, y_, 0});
  pressed_ = false;
}

void RecordingPointer::set_position(double x, double y) {
  events_.push_back({clock_.now(), PointerEvent::Kind::kSetPosition, x, y, 0});
  x_ = x;
  y_ = y;
}

}  // namespace orvanta::simhost
