// A text as a field of a CSV row, so that a user's or a host's text can
// neither split the row nor run as a spreadsheet's formula.

#ifndef ORVANTA_BASE_CSV_FIELD_H_
#define ORVANTA_BASE_CSV_FIELD_H_

#include <string>
#include <string_view>

namespace orvanta::base {

// A field of a CSV row (RFC 4180), which reads back as utf8_text(text),
// except that a text a spreadsheet would take for a formula (one that
// begins with =, +, -, @, a tab or a CR and is not a number such as
// "-5.0") reads back with a ' before it. The field is in double quotes,
// inner quotes doubled, when it holds a comma, a quote, a CR or a LF.
std::string csv_field(std::string_view text);

}  // namespace orvanta::base

#endif  // ORVANTA_BASE_CSV_FIELD_H_
