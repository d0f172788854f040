// The machine's own pointer: the mouse-automation facility of the platform
// the library runs on (target Orvanta::system_pointer).
//
// Linux: X11 with the XTest extension (platform/x11_pointer.cc). Windows:
// the Win32 input functions (platform/win32_pointer.h). A platform or a
// session without a pointer facility (no display) answers every call with
// a std::runtime_error that says so. The core never calls it; it is handed
// a Pointer.

#ifndef ORVANTA_PLATFORM_SYSTEM_POINTER_H_
#define ORVANTA_PLATFORM_SYSTEM_POINTER_H_

#include "strategy/host/pointer.h"

namespace orvanta {

Pointer& system_pointer();

}  // namespace orvanta

#endif  // ORVANTA_PLATFORM_SYSTEM_POINTER_H_
