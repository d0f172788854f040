// The platform the module's operations use: the machine's clock, pointer
// and environment, or, for tests, a virtual clock and a recording pointer
// installed through the private submodule Orvanta._testing.

#ifndef ORVANTA_PYTHON_PLATFORM_H_
#define ORVANTA_PYTHON_PLATFORM_H_

#include <pybind11/pybind11.h>

#include "strategy/host/clock.h"
#include "strategy/host/env.h"
#include "strategy/host/pointer.h"

namespace orvanta::python {

class Platform {
 public:
  Clock& clock();
  // The machine's pointer is opened on first use, so that importing the
  // module needs no display.
  Pointer& pointer();
  Env& env();

  void set_clock(Clock* clock) { clock_ = clock; }
  void set_pointer(Pointer* pointer) { pointer_ = pointer; }

 private:
  Clock* clock_ = nullptr;
  Pointer* pointer_ = nullptr;
};

Platform& platform();

// Adds the submodule _testing to `module`.
void define_testing_module(pybind11::module_& module);

}  // namespace orvanta::python

#endif  // ORVANTA_PYTHON_PLATFORM_H_
