/*
 * Prints lines to std::cerr through one function-local static console, shared by every caller of
 * standard_error().
 */
#include "platform/console.h"

#include <iostream>

namespace orvanta {

namespace {

class StandardError final : public Console {
 public:
  void print_line(std::string_view line) override { std::cerr << line << std::endl; }
};

}  // namespace

Console& standard_error() {
  static StandardError console;
  return console;
}

}  // namespace orvanta
