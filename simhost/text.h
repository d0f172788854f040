// Texts the embedded host writes into its records, its e-mails and its
// charts: amounts, CSV fields and XML character data.

#ifndef ORVANTA_SIMHOST_TEXT_H_
#define ORVANTA_SIMHOST_TEXT_H_

#include <string>
#include <string_view>

namespace orvanta::simhost {

// The shortest text that reads back as the same double, with ".0" on whole
// values (100.0, 99.6, 0.1).
std::string amount_text(double value);

// A CSV field: as it is, or in double quotes (inner quotes doubled) when it
// holds a comma, a quote or a line break.
std::string csv_field(std::string_view text);

// Text with &, <, > and " replaced by their XML entities.
std::string xml_text(std::string_view text);

}  // namespace orvanta::simhost

#endif  // ORVANTA_SIMHOST_TEXT_H_
