// The platform the module's operations use, from one place: the machine's
// clock, pointer and environment. The shipped module never changes them; a
// test-only build of the module installs a virtual clock and a recording
// pointer through set_clock and set_pointer.

#ifndef ORVANTA_PYTHON_PLATFORM_H_
#define ORVANTA_PYTHON_PLATFORM_H_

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

  // nullptr: the machine's again. The object must outlive its use.
  void set_clock(Clock* clock) { clock_ = clock; }
  void set_pointer(Pointer* pointer) { pointer_ = pointer; }

 private:
  Clock* clock_ = nullptr;
  Pointer* pointer_ = nullptr;
};

Platform& platform();

}  // namespace orvanta::python

#endif  // ORVANTA_PYTHON_PLATFORM_H_
