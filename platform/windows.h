// The Windows API, for the platform's implementations and their tests: the
// one place that includes <windows.h>, and always with the same macros, so
// that every file sees the same declarations. NOMINMAX keeps the min and max
// macros away from std::min and std::max; WIN32_LEAN_AND_MEAN leaves out the
// parts (sockets, COM, shell) that nothing here uses.

#ifndef ORVANTA_PLATFORM_WINDOWS_H_
#define ORVANTA_PLATFORM_WINDOWS_H_

#ifndef _WIN32
#error "platform/windows.h belongs to the Windows build only"
#endif

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#endif  // ORVANTA_PLATFORM_WINDOWS_H_
