// Numbers as text: the two rules by which the command, the embedded host and
// the registration tool write a double.
//
// amount_text is the host's convention for an amount (the text its
// scripting language shows of a real, and what the records, the e-mails and
// the command's --full-precision answers hold); fixed_text is a number with
// a set count of decimals (coordinates of a picture, two-decimal amounts).
// Every other way a number is shown is built from these two (grouped_text
// from fixed_text).

#ifndef ORVANTA_BASE_NUMBER_TEXT_H_
#define ORVANTA_BASE_NUMBER_TEXT_H_

#include <string>

namespace orvanta::base {

// The text that the host's scripting language shows of the double, its
// str(): the shortest digits that read back as the same double, in plain
// form with at least one decimal while the exponent is from -4 to 15, else
// with an exponent of two digits at least: 100.0, 99.6, 100000.0, 0.0001,
// 1e-05, 1e+16, -0.0, inf, -inf, nan.
std::string amount_text(double value);

// `value` rounded to `decimals` decimals (0 or more) in plain form, as
// printf's "%.*f" writes it: 100.50, -0.0, 1e300 with all its digits;
// inf, -inf, nan for the values that have no digits.
std::string fixed_text(double value, int decimals);

// fixed_text with the whole part's digits in groups of three, split by
// commas, as the axes of a chart show an amount: 1,000,000, -12,345.50,
// 999.5; inf, -inf, nan as they are.
std::string grouped_text(double value, int decimals);

}  // namespace orvanta::base

#endif  // ORVANTA_BASE_NUMBER_TEXT_H_
