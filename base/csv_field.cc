/*
 * Cleans a text to valid UTF-8, puts a ' before a formula, then quotes the field if needed. The
 * formula check runs on the cleaned bytes. The ' goes in before the quoting, so that it lands
 * inside the quotes.
 */
#include "base/csv_field.h"

#include <charconv>
#include <system_error>

#include "base/utf8_text.h"

namespace orvanta::base {

namespace {

// A field that a spreadsheet reads as a number, not as a formula.
bool is_number(std::string_view text) {
  double value = 0;
  const char* begin = text.data();
  const char* end = begin + text.size();
  if (!text.empty() && text.front() == '-') ++begin;  // from_chars takes the sign itself
  // The whole text must parse: "-5.0" passes, but "-1+2" stops early, "-1e999" is out of range and
  // "+5" fails, as from_chars takes no plus.
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  return begin != end && error == std::errc() && stop == end;
}

bool looks_like_formula(std::string_view text) {
  if (text.empty()) return false;
  switch (text.front()) {
    case '=':
    case '+':
    case '-':
    case '@':
    case '\t':
    case '\r':
      return !is_number(text);
    default:
      return false;
  }
}

}  // namespace

std::string csv_field(std::string_view text) {
  std::string field = utf8_text(text);
  if (looks_like_formula(field)) field.insert(0, 1, '\'');
  if (field.find_first_of(",\"\r\n") == std::string::npos) return field;
  // The text =A1,"x" comes out as "'=A1,""x""".
  std::string quoted = "\"";
  for (const char c : field) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + '"';
}

}  // namespace orvanta::base
