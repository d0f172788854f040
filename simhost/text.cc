/*
 * Makes text fit for CSV fields and for XML. Input passes through for_each_character(), which has
 * decode_one() read one sequence at a time and puts U+FFFD where that fails, so the escaping works
 * on whole characters and the output is valid UTF-8 even when the input is not.
 */
#include "simhost/text.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace orvanta::simhost {

namespace text_internal {

// REQUIRES: text is not empty. Lead bytes 0xC0 and 0xC1 could only begin overlong forms, and those
// above 0xF4 only values past U+10FFFF. E2 82 AC builds 0x2, 0x82, then 0x20AC; E0 80 80 builds 0,
// below the least of 0x800 for three bytes, and is refused.
Decoded decode_one(std::string_view text) {
  const auto byte = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return {1, lead};
  std::size_t length;
  char32_t code;
  char32_t least;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, code = lead & 0x1F, least = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, code = lead & 0x0F, least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, code = lead & 0x07, least = 0x10000;
  } else {
    return {0, 0};
  }
  if (text.size() < length) return {0, 0};
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return {0, 0};
    code = code << 6 | (byte(i) & 0x3F);
  }
  if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return {0, 0};
  return {length, code};
}

}  // namespace text_internal

namespace {

// A field that a spreadsheet reads as a number, not as a formula.
bool is_number(std::string_view text) {
  double value = 0;
  const char* begin = text.data();
  const char* end = begin + text.size();
  if (!text.empty() && text.front() == '-') ++begin;  // from_chars takes the sign itself
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  // The whole field must be consumed: "-5.0" is a number, while "-5+A1" stops at the plus and is
  // not.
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

std::string utf8_text(std::string_view text) {
  std::string valid;
  valid.reserve(text.size());
  for_each_character(text, [&valid](char32_t, std::string_view bytes) { valid += bytes; });
  return valid;
}

std::string csv_field(std::string_view text) {
  std::string field = utf8_text(text);
  // Added before the quoting, so that the mark lands inside the quotes: =A1,"x" becomes
  // "'=A1,""x""".
  if (looks_like_formula(field)) field.insert(0, 1, '\'');
  if (field.find_first_of(",\"\r\n") == std::string::npos) return field;
  std::string quoted = "\"";
  for (const char c : field) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + '"';
}

namespace {

std::string xml_escaped(std::string_view text, bool attribute) {
  std::string escaped;
  escaped.reserve(text.size());
  for_each_character(text, [&escaped, attribute](char32_t code, std::string_view bytes) {
    switch (code) {
      case '&':
        escaped += "&amp;";
        return;
      case '<':
        escaped += "&lt;";
        return;
      case '>':
        escaped += "&gt;";
        return;
      case '"':
        escaped += "&quot;";
        return;
      case '\'':
        escaped += "&#39;";
        return;
      case '\t':
        escaped += attribute ? std::string_view("&#9;") : bytes;
        return;
      case '\n':
        escaped += attribute ? std::string_view("&#10;") : bytes;
        return;
      case '\r':
        escaped += "&#13;";
        return;
      default:
        break;
    }
    // Tab, LF and CR have returned above, so the codes below 0x20 that get here are the controls
    // XML 1.0 cannot hold, even as references.
    if (code < 0x20 || code == 0xFFFE || code == 0xFFFF) {
      escaped += kReplacement;
    } else {
      escaped += bytes;
    }
  });
  return escaped;
}

}  // namespace

std::string xml_text(std::string_view text) { return xml_escaped(text, false); }

std::string xml_attribute(std::string_view text) { return xml_escaped(text, true); }

}  // namespace orvanta::simhost
