#include "python/platform.h"

#include <pybind11/pybind11.h>

#include "platform/system_clock.h"
#include "platform/system_env.h"
#include "platform/system_pointer.h"

namespace orvanta::python {
namespace {

namespace py = pybind11;

template <class F>
auto released(F&& f) {
  py::gil_scoped_release release;
  return f();
}

// The machine's pointer with the GIL released around every call: a
// movement over a time sleeps, and the host's window must keep running.
class GilReleasingPointer final : public Pointer {
 public:
  ScreenSize screen_size() override {
    return released([] { return system_pointer().screen_size(); });
  }
  void move_to(double x, double y) override {
    released([&] { system_pointer().move_to(x, y); });
  }
  void move_over(double x, double y, double seconds) override {
    released([&] { system_pointer().move_over(x, y, seconds); });
  }
  void press() override {
    released([] { system_pointer().press(); });
  }
  void release() override {
    released([] { system_pointer().release(); });
  }
  void set_position(double x, double y) override {
    released([&] { system_pointer().set_position(x, y); });
  }
};

}  // namespace

Clock& Platform::clock() { return clock_ != nullptr ? *clock_ : system_clock(); }

Pointer& Platform::pointer() {
  static GilReleasingPointer machine;
  return pointer_ != nullptr ? *pointer_ : machine;
}

Env& Platform::env() { return system_env(); }

Platform& platform() {
  static Platform platform;
  return platform;
}

}  // namespace orvanta::python
