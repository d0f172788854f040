#include "cli/notices.h"

#include <cstdio>
#include <iostream>
#include <string_view>
#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace orvanta::cli {

namespace {

class StandardError final : public Console {
 public:
  void print_line(std::string_view line) override { std::cerr << line << std::endl; }
};

}  // namespace

Console& notice_console() {
  static StandardError console;
  return console;
}

bool notices_on_terminal() {
#ifdef _WIN32
  return _isatty(_fileno(stderr)) != 0;
#else
  return isatty(STDERR_FILENO) != 0;
#endif
}

}  // namespace orvanta::cli
