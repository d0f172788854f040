/*
 * Turns doubles into JSON values and writes a finished answer, by way of json_text, to standard
 * output.
 */
#include "cli/json_answer.h"

#include <cmath>
#include <iostream>

#include "cli/json_text.h"

namespace orvanta::cli {

Json json_number(double value) {
  if (!std::isfinite(value)) return std::string(non_finite_name(value));
  return value;
}

void print_json(const Json& answer) {
  if (!answer.is_object()) {
    std::cout << json_text(answer) << '\n';
    return;
  }
  Json versioned = {{"version", kJsonVersion}};
  // An answer's own "version" replaces the value above but keeps the first place.
  for (const auto& [key, value] : answer.items()) versioned[key] = value;
  std::cout << json_text(versioned) << '\n';
}

}  // namespace orvanta::cli
