// The pointer on Windows, through the Win32 input functions.
//
// The screen size is the primary screen's; moves and clicks go through
// SendInput, as the user's own mouse would, and set_position places the
// pointer with SetCursorPos. Coordinates are those of the virtual desktop
// (all screens, the primary one from (0, 0)) and become whole pixels by
// rounding to the nearest; a point beyond the screens stops at their edge,
// as the system does with the user's mouse. The "left" button is the
// primary one, the physical right button when the user swapped them.
//
// A coordinate or duration that is not a finite number, or a coordinate
// beyond a million pixels, is a std::invalid_argument. Input that the system
// refuses (for instance blocked by a program of higher integrity) is a
// std::runtime_error.

#ifndef ORVANTA_PLATFORM_WIN32_POINTER_H_
#define ORVANTA_PLATFORM_WIN32_POINTER_H_

#include <memory>

#include "strategy/host/clock.h"
#include "strategy/host/pointer.h"

namespace orvanta {

// A movement over a time waits on `clock`, which must outlive the result;
// system_pointer() is the one that waits on system_clock().
std::unique_ptr<Pointer> make_win32_pointer(Clock& clock);

}  // namespace orvanta

#endif  // ORVANTA_PLATFORM_WIN32_POINTER_H_
