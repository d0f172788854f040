#include "cli/json_answer.h"

#include <cmath>
#include <iostream>

#include "cli/json_text.h"

namespace orvanta::cli {

Json json_number(double value) {
  if (!std::isfinite(value)) return std::string(non_finite_name(value));
  return value;
}

void print_json(const Json& answer) { std::cout << json_text(answer) << '\n'; }

}  // namespace orvanta::cli
