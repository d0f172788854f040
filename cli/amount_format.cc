/*
 * Turns doubles into printed text, leaving the digits to the base number helpers and choosing
 * between fixed and shortest form by the value and the caller's flag.
 */
#include "cli/amount_format.h"

#include <cmath>
#include <string>

#include "base/number_text.h"

namespace orvanta::cli {

std::string format_amount(double value, bool full_precision) {
  if (full_precision || !std::isfinite(value)) return base::amount_text(value);
  const std::string fixed = base::fixed_text(value, 2);
  // A tiny negative value is no loss worth a sign.
  return fixed == "-0.00" ? "0.00" : fixed;
}

std::string told_amount(double value) {
  if (!std::isfinite(value) || std::fabs(value) >= 1e15) return base::amount_text(value);
  const std::string fixed = format_amount(value);
  // Reading the two decimals back shows whether they lost anything: 0.004 becomes "0.00", which
  // reads as 0, so the shortest text is told.
  return std::stod(fixed) == value ? fixed : base::amount_text(value);
}

std::string format_percentage(double percent, bool full_precision) {
  return format_amount(percent, full_precision);
}

std::string format_percent(double chance, bool full_precision) {
  return format_percentage(100 * chance, full_precision);
}

}  // namespace orvanta::cli
