#include "strategy/host/console.h"

#include <iostream>

namespace orvanta {

namespace {

class StandardOutput final : public Console {
 public:
  void print_line(std::string_view line) override { std::cout << line << std::endl; }
};

}  // namespace

Console& standard_output() {
  static StandardOutput console;
  return console;
}

}  // namespace orvanta
