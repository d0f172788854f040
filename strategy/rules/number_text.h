// Numbers as the library's messages write them, so that a refusal shows an
// amount as it was given and a stake as the table counts it.

#ifndef ORVANTA_STRATEGY_RULES_NUMBER_TEXT_H_
#define ORVANTA_STRATEGY_RULES_NUMBER_TEXT_H_

#include <string>

namespace orvanta {

// The shortest text that reads back as the same double, in plain decimals
// or with an exponent, whichever is shorter (std::to_chars's choice): 100,
// 0.15, 1e-05, 1e+16, -0, inf, -inf, nan.
std::string shortest_text(double value);

// The same shortest digits in plain decimals while |value| is below 1e15,
// as the amounts of a table are written (0.0001, 0.00001, 123456789012345);
// shortest_text beyond: 1e+15, inf, nan.
std::string plain_shortest_text(double value);

// `value` with two decimals, as the run counts money: 0.10, 12.35, -0.00;
// printf's "%f" where the two decimals would not fit 64 characters, inf and
// nan as they are.
std::string cents_text(double value);

}  // namespace orvanta

#endif  // ORVANTA_STRATEGY_RULES_NUMBER_TEXT_H_
