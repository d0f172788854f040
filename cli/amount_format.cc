#include "cli/amount_format.h"

#include <charconv>
#include <cmath>
#include <system_error>

#include "simhost/text.h"

namespace orvanta::cli {

std::string format_amount(double value, bool full_precision) {
  if (full_precision || !std::isfinite(value)) return simhost::amount_text(value);
  char text[400];
  const auto [end, error] =
      std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 2);
  if (error != std::errc()) return simhost::amount_text(value);
  std::string fixed(text, end);
  // A tiny negative value is no loss worth a sign.
  return fixed == "-0.00" ? "0.00" : fixed;
}

std::string format_percentage(double percent, bool full_precision) {
  return format_amount(percent, full_precision);
}

}  // namespace orvanta::cli
