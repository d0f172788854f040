#include "cli/amount_format.h"

#include <cmath>

#include "base/number_text.h"

namespace orvanta::cli {

std::string format_amount(double value, bool full_precision) {
  if (full_precision || !std::isfinite(value)) return base::amount_text(value);
  const std::string fixed = base::fixed_text(value, 2);
  // A tiny negative value is no loss worth a sign.
  return fixed == "-0.00" ? "0.00" : fixed;
}

std::string format_percentage(double percent, bool full_precision) {
  return format_amount(percent, full_precision);
}

std::string format_percent(double chance, bool full_precision) {
  return format_percentage(100 * chance, full_precision);
}

}  // namespace orvanta::cli
