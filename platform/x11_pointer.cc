// The pointer on Linux: X11 with the XTest extension, which moves the real
// pointer and presses the real button as a user's device would.

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

#include "platform/system_pointer.h"

namespace orvanta {
namespace {

// Steps of a movement over a time: about 100 per second.
constexpr double kStepSeconds = 0.01;

// The connection is opened by the first operation that needs it and kept for later ones. Xlib
// buffers its requests, so each operation ends its request with XFlush; without it an event could
// wait in the buffer until some later call.
class X11Pointer final : public Pointer {
 public:
  ScreenSize screen_size() override {
    Display* display = open();
    const int screen = DefaultScreen(display);
    return {DisplayWidth(display, screen), DisplayHeight(display, screen)};
  }

  void move_to(double x, double y) override {
    Display* display = open();
    XTestFakeMotionEvent(display, -1, pixel(x), pixel(y), CurrentTime);
    XFlush(display);
  }

  void move_over(double x, double y, double seconds) override {
    Display* display = open();
    const auto [from_x, from_y] = position(display);
    // At 0.01 s a step, 0.25 s gives 25 steps. A duration of zero or below gives one step, which
    // jumps straight to the target.
    const int steps = std::max(1, static_cast<int>(std::lround(seconds / kStepSeconds)));
    for (int i = 1; i <= steps; ++i) {
      // t ends at exactly 1, so the last event lands on the rounded target: from 100 to 200 in 4
      // steps the pointer passes 125, 150, 175 and 200.
      const double t = static_cast<double>(i) / steps;
      XTestFakeMotionEvent(display, -1, pixel(from_x + (x - from_x) * t),
                           pixel(from_y + (y - from_y) * t), CurrentTime);
      XFlush(display);
      // No pause follows the last step, so 25 steps sleep 24 times.
      if (i < steps) std::this_thread::sleep_for(std::chrono::duration<double>(seconds / steps));
    }
  }

  void press() override { button(True); }
  void release() override { button(False); }

  void set_position(double x, double y) override {
    Display* display = open();
    // With None as source window the warp is unconditional, and with the root window as
    // destination the coordinates count from the screen's corner.
    XWarpPointer(display, None, DefaultRootWindow(display), 0, 0, 0, 0, pixel(x), pixel(y));
    XFlush(display);
  }

 private:
  struct CloseDisplay {
    void operator()(Display* display) const { XCloseDisplay(display); }
  };

  static int pixel(double coordinate) { return static_cast<int>(std::lround(coordinate)); }

  Display* open() {
    std::lock_guard lock(mutex_);
    if (display_) return display_.get();
    const char* name = std::getenv("DISPLAY");
    if (name == nullptr || *name == '\0') {
      throw std::runtime_error("no pointer facility: DISPLAY is not set (no X display)");
    }
    display_.reset(XOpenDisplay(name));
    if (!display_) throw std::runtime_error(std::string("cannot open the X display ") + name);
    int event, error, major, minor;
    if (!XTestQueryExtension(display_.get(), &event, &error, &major, &minor)) {
      // Dropping the connection makes the next call start over; a kept one would be returned by
      // the early exit above without its XTest check.
      display_.reset();
      throw std::runtime_error(std::string("the X display ") + name +
                               " has no XTest extension to move the pointer");
    }
    return display_.get();
  }

  static std::pair<double, double> position(Display* display) {
    Window root, child;
    int root_x = 0, root_y = 0, window_x, window_y;
    unsigned int mask;
    XQueryPointer(display, DefaultRootWindow(display), &root, &child, &root_x, &root_y, &window_x,
                  &window_y, &mask);
    return {root_x, root_y};
  }

  void button(Bool down) {
    Display* display = open();
    XTestFakeButtonEvent(display, 1, down, CurrentTime);
    XFlush(display);
  }

  std::mutex mutex_;
  std::unique_ptr<Display, CloseDisplay> display_;
};

}  // namespace

Pointer& system_pointer() {
  // Built at the first call. Building it opens no display, so a missing one is reported by the
  // first operation instead.
  static X11Pointer pointer;
  return pointer;
}

}  // namespace orvanta
