// Numbers as text: the two rules by which the command, the embedded host and
// the registration tool write a double.
//
// amount_text is the host's convention for an amount (the text its
// scripting language shows of a real, and what the records, the e-mails and
// the command's --full-precision answers hold); fixed_text is a number with
// a set count of decimals (coordinates of a picture, two-decimal amounts).
// Every other way a number is shown is built from these two.

#ifndef ORVANTA_BASE_NUMBER_TEXT_H_
#define ORVANTA_BASE_NUMBER_TEXT_H_

#include <string>

namespace orvanta::base {

// The shortest text that reads back as the same double (the shorter of the
// plain and the exponent form, the plain one on a tie), with ".0" on whole
// values in plain form: 100.0, 99.6, 0.1, 1e+05, -1e-05, inf, -inf, nan.
std::string amount_text(double value);

// `value` rounded to `decimals` decimals (0 or more) in plain form, as
// printf's "%.*f" writes it: 100.50, -0.0, 1e300 with all its digits;
// inf, -inf, nan for the values that have no digits.
std::string fixed_text(double value, int decimals);

}  // namespace orvanta::base

#endif  // ORVANTA_BASE_NUMBER_TEXT_H_
