// Where the library's progress lines go: single whole lines.
//
// The host decides where the lines go (a program's standard error, a
// scripting host's own stdout object); the library only hands over whole
// lines.

#ifndef ORVANTA_STRATEGY_HOST_CONSOLE_H_
#define ORVANTA_STRATEGY_HOST_CONSOLE_H_

#include <string_view>

namespace orvanta {

class Console {
 public:
  virtual ~Console() = default;

  // Writes `line` followed by a line break and makes it visible at once.
  virtual void print_line(std::string_view line) = 0;
};

}  // namespace orvanta

#endif  // ORVANTA_STRATEGY_HOST_CONSOLE_H_
