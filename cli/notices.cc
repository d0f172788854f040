/*
 * Sends notices to standard error and holds back those raised while the command line is parsed.
 * keep_notice appends to one list shared by the process; tell_kept_notices prints and empties it,
 * so a second call repeats nothing.
 */
#include "cli/notices.h"

#include <cstdio>
#include <string_view>
#include <utility>
#include <vector>
#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include "platform/console.h"

namespace orvanta::cli {

Console& notice_console() { return standard_error(); }

namespace {

std::vector<std::string>& kept_notices() {
  // Built on first use, so it exists whenever the first notice is kept.
  static std::vector<std::string> kept;
  return kept;
}

}  // namespace

std::string out_of_memory_text(const std::string& work) {
  return work + " ran out of memory: the system gave this process no more";
}

void keep_notice(std::string notice) { kept_notices().push_back(std::move(notice)); }

void tell_kept_notices() {
  for (const std::string& notice : kept_notices()) standard_error().print_line(notice);
  kept_notices().clear();
}

bool notices_on_terminal() {
#ifdef _WIN32
  return _isatty(_fileno(stderr)) != 0;
#else
  return isatty(STDERR_FILENO) != 0;
#endif
}

}  // namespace orvanta::cli
