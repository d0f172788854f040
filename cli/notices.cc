/*
 * Directs notices to standard error, apart from the answers on stdout, and tells whether stderr is
 * a terminal.
 */
#include "cli/notices.h"

#include <cstdio>
#include <string_view>
#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include "platform/console.h"

namespace orvanta::cli {

Console& notice_console() { return standard_error(); }

bool notices_on_terminal() {
#ifdef _WIN32
  return _isatty(_fileno(stderr)) != 0;
#else
  return isatty(STDERR_FILENO) != 0;
#endif
}

}  // namespace orvanta::cli
