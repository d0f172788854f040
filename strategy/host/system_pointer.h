// The machine's own pointer: the mouse-automation facility of the platform
// the library runs on (target Orvanta::system_pointer).
//
// Linux: X11 with the XTest extension (x11_pointer.cc). Windows: the Win32
// input functions (win32_pointer.cc, win32_pointer.h). A platform or a
// session without a pointer facility (no display) answers every call with
// a std::runtime_error that says so.

#ifndef ORVANTA_STRATEGY_HOST_SYSTEM_POINTER_H_
#define ORVANTA_STRATEGY_HOST_SYSTEM_POINTER_H_

#include "strategy/host/pointer.h"

namespace orvanta {

Pointer& system_pointer();

}  // namespace orvanta

#endif  // ORVANTA_STRATEGY_HOST_SYSTEM_POINTER_H_
