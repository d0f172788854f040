// The test-only build of the module Orvanta: the shipped operations, and a
// private submodule _testing that swaps the platform for a virtual clock
// and a recording pointer, so that no test waits for real or moves the
// machine's pointer.

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <memory>
#include <vector>

#include "python/orvanta_module.h"
#include "python/platform.h"
#include "simhost/recording_pointer.h"
#include "simhost/virtual_clock.h"

namespace orvanta::python {
namespace {

namespace py = pybind11;

// What _testing installed; kept for the life of the process.
struct TestSeams {
  // Null until use_virtual_clock is called. use_system_clock leaves it in place, so its sleeps can
  // still be read after the return to real waits.
  std::unique_ptr<simhost::VirtualClock> clock;
  std::vector<bool> gil_held_in_sleeps;  // for every sleep on the virtual clock
  // Also kept after use_system_pointer, so that pointer_events still gives what was recorded.
  std::unique_ptr<simhost::RecordingPointer> pointer;
};

const char* action_name(simhost::PointerEvent::Kind kind) {
  using Kind = simhost::PointerEvent::Kind;
  switch (kind) {
    case Kind::kMoveTo:
      return "move_to";
    case Kind::kMoveOver:
      return "move_over";
    case Kind::kPress:
      return "press";
    case Kind::kRelease:
      return "release";
    case Kind::kSetPosition:
      return "set_position";
  }
  // Reached only for a value that none of the cases names. Without a default in the switch, a
  // compiler can warn when a new enumerator has no case.
  return "unknown";
}

TestSeams& seams() {
  static auto* seams = new TestSeams();  // never destroyed: outlives the interpreter's teardown
  return *seams;
}

void define_testing_module(py::module_& module) {
  using namespace pybind11::literals;
  py::module_ testing = module.def_submodule(
      "_testing", "Test seams: a virtual clock and a recording pointer. Not for the host.");

  testing.def(
      "use_virtual_clock",
      [](double start, int year, int month, int day) {
        seams().clock = std::make_unique<simhost::VirtualClock>(start, LocalDate{year, month, day});
        // The new clock has no sleeps yet, so the flags start afresh with it and entry i of both
        // lists speaks of the same wait.
        seams().gil_held_in_sleeps.clear();
        // The callback runs on the waiting thread, possibly without the GIL, so it touches no
        // Python object and only appends to a C++ vector.
        seams().clock->on_sleep(
            [](double) { seams().gil_held_in_sleeps.push_back(PyGILState_Check() == 1); });
        // Comes last, when the callback is in place. The platform gets a bare pointer; ownership
        // stays with seams().
        platform().set_clock(seams().clock.get());
      },
      "start"_a = 0.0, "year"_a = 2026, "month"_a = 1, "day"_a = 1,
      "Every wait of the library moves a virtual clock instead of sleeping.");
  testing.def(
      "use_system_clock", [] { platform().set_clock(nullptr); }, "Back to real waits.");
  // Before any virtual clock exists this gives an empty list, not an error.
  testing.def(
      "sleeps", [] { return seams().clock ? seams().clock->sleeps() : std::vector<double>{}; },
      "The waits made on the virtual clock so far, in seconds.");
  // Asks the platform and not seams(), so after use_system_clock it gives the real clock's time
  // even though the virtual clock still exists.
  testing.def(
      "now", [] { return platform().clock().now(); }, "The clock's time in seconds.");
  testing.def(
      "gil_held_in_sleeps", [] { return seams().gil_held_in_sleeps; },
      "For every wait on the virtual clock so far, whether the thread held the GIL.");

  testing.def(
      "use_recording_pointer",
      [](int width, int height) {
        // The recording pointer is built on the clock below, which is null until use_virtual_clock
        // has run. Python sees this as a ValueError.
        if (!seams().clock) {
          throw py::value_error("use_virtual_clock first: the pointer records its clock's times");
        }
        seams().pointer =
            std::make_unique<simhost::RecordingPointer>(*seams().clock, ScreenSize{width, height});
        platform().set_pointer(seams().pointer.get());
      },
      "width"_a = 1366, "height"_a = 768, "A pointer that records every action.");
  testing.def(
      "use_system_pointer", [] { platform().set_pointer(nullptr); }, "Back to the real pointer.");
  testing.def(
      "pointer_events",
      [] {
        py::list events;
        // No recording pointer and one that has recorded nothing look the same to the caller: an
        // empty list.
        if (!seams().pointer) return events;
        for (const auto& event : seams().pointer->events()) {
          events.append(
              py::make_tuple(action_name(event.kind), event.x, event.y, event.seconds, event.time));
        }
        return events;
      },
      "The recorded actions: (action, x, y, seconds, clock time), action one of move_to, "
      "move_over, press, release and set_position.");
}

}  // namespace
}  // namespace orvanta::python

// Python's import looks up this symbol by name, PyInit_ followed by the module's name, so it needs
// C linkage, export and exactly this spelling. The function handed to init_module creates the
// shipped module first, because _testing is defined as a submodule of that object.
extern "C" PYBIND11_EXPORT PyObject* PyInit_Orvanta() {
  return orvanta::python::init_module([] {
    pybind11::module_ module = orvanta::python::create_module();
    orvanta::python::define_testing_module(module);
    return module;
  });
}
