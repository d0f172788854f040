// How the command prints an amount or a percentage: two decimals, or with
// --full-precision the shortest text that reads back as the same double.

#ifndef ORVANTA_CLI_AMOUNT_FORMAT_H_
#define ORVANTA_CLI_AMOUNT_FORMAT_H_

#include <string>

namespace orvanta::cli {

// An amount as the command prints it: two decimals (100.50); with
// `full_precision`, the shortest text that reads back as the same double,
// with ".0" on whole values (100.5), as the host's scripting language
// prints a real.
std::string format_amount(double value, bool full_precision = false);

// An amount as a notice or an error tells it: two decimals where it is a
// whole number of cents (100.00, -5.00), else the shortest text that reads
// back as the same double (0.004, 1e+16), so that what was typed is never
// shown as another amount; inf and -inf as they are.
std::string told_amount(double value);

// A percentage (0 to 100) as the command prints it, the same way: 81.08, or
// 81.08108108108108 with `full_precision`.
std::string format_percentage(double percent, bool full_precision = false);

// A chance from 0 to 1 as a percentage, the way format_percentage prints
// one: "62.65", or "62.64583..." with `full_precision`.
std::string format_percent(double chance, bool full_precision = false);

}  // namespace orvanta::cli

#endif  // ORVANTA_CLI_AMOUNT_FORMAT_H_
