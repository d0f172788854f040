/*
 * Turns a sampled percentage back into a count of successes and gives that count's Wilson
 * interval; the text and JSON forms take kRepetitions as the sample size, so the percentage must
 * come from that many runs.
 */
#include "cli/sampled_interval.h"

#include <cmath>

#include "cli/amount_format.h"
#include "strategy/estimation/success_percentage.h"

namespace orvanta::cli {

WilsonInterval sampled_wilson(double percentage, std::int64_t runs) {
  // Rounding recovers the whole count where the floating-point product lands just beside it: 62.64
  // of 10000 runs gives 6264.
  const auto count = std::llround(percentage * static_cast<double>(runs) / 100);
  return wilson_interval(count, runs, kZ95);
}

std::string sampled_interval(double percentage) {
  const WilsonInterval interval = sampled_wilson(percentage, kRepetitions);
  return format_percent(interval.low) + " to " + format_percent(interval.high);
}

std::string interval_line(double percentage, const std::string& runs) {
  return "95% confidence interval: " + sampled_interval(percentage) + " (Wilson, " +
         std::to_string(kRepetitions) + " " + runs + ")";
}

Json interval_json(double percentage) {
  const WilsonInterval interval = sampled_wilson(percentage, kRepetitions);
  return {{"confidence", 0.95},
          {"method", "Wilson"},
          {"runs", kRepetitions},
          {"low", 100 * interval.low},
          {"high", 100 * interval.high}};
}

}  // namespace orvanta::cli
