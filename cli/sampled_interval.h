// How a sampled percentage's 95 % Wilson interval is worked out and printed.

#ifndef ORVANTA_CLI_SAMPLED_INTERVAL_H_
#define ORVANTA_CLI_SAMPLED_INTERVAL_H_

#include <cstdint>
#include <string>

#include "cli/json_answer.h"
#include "strategy/estimation/wilson.h"

namespace orvanta::cli {

// The 95 % Wilson interval of a percentage of `runs` sampled runs.
WilsonInterval sampled_wilson(double percentage, std::int64_t runs);

// That interval as text, e.g. "61.69 to 63.58".
std::string sampled_interval(double percentage);

// The notice beside a sampled percentage: "95% confidence interval:
// 61.69 to 63.58 (Wilson, 10000 runs)"; `runs` names what was sampled.
std::string interval_line(double percentage, const std::string& runs = "runs");

// The interval of a JSON answer: {"confidence": 0.95, "method": "Wilson",
// "runs": 10000, "low": ..., "high": ...}, low and high in percent.
Json interval_json(double percentage);

}  // namespace orvanta::cli

#endif  // ORVANTA_CLI_SAMPLED_INTERVAL_H_
