/*
 * Turns a settings value back into compact JSON text and answers two questions about it: which
 * member has a given name, and whether it equals a text or an integer. to_json_text gathers the
 * output in one string through write_value, which picks a writer by the kind the value holds and
 * calls itself for elements and members, so its stack use grows with the nesting. The stream
 * operator goes through the same text. Lookup and comparison convert nothing: a value of another
 * kind gives nullptr or false.
 */
#include "strategy/settings/settings_value.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <ostream>
#include <string>

namespace orvanta {

namespace {

// A real as Python's repr writes it: the shortest digits that read back as
// the same double, in fixed notation with at least one decimal when the
// exponent is from -4 to 15, otherwise as d.ddde+XX.
void write_real(std::string& out, double value) {
  if (std::isnan(value)) {
    out += "NaN";
    return;
  }
  if (std::isinf(value)) {
    out += value < 0 ? "-Infinity" : "Infinity";
    return;
  }
  char buffer[32];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  // to_chars writes no terminating NUL, so result.ptr is what marks the end of the text.
  const std::string_view scientific(buffer, static_cast<std::size_t>(result.ptr - buffer));
  const std::size_t e = scientific.find('e');
  int exponent = 0;
  // from_chars refuses a leading '+', so that sign is stepped over, while a '-' is left for it to
  // read.
  std::from_chars(scientific.data() + e + 1 + (scientific[e + 1] == '+'),
                  scientific.data() + scientific.size(), exponent);
  if (exponent < -4 || exponent >= 16) {
    out += scientific;
    return;
  }
  std::string_view mantissa = scientific.substr(0, e);
  if (mantissa.front() == '-') {
    out += '-';
    mantissa.remove_prefix(1);
  }
  std::string digits;
  for (const char c : mantissa) {
    if (c != '.') digits += c;
  }
  // 1.2345e-04 puts three zeros after the point and then the digits: 0.00012345.
  if (exponent < 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-exponent - 1), '0');
    out += digits;
    return;
  }
  // The count of digits before the point. 1.2345e+03 gives 4, which splits 12345 into 1234.5;
  // 5e+02 gives 3, so its single digit is padded to 500 and takes ".0".
  const auto whole = static_cast<std::size_t>(exponent) + 1;
  if (digits.size() <= whole) {
    out += digits;
    out.append(whole - digits.size(), '0');
    out += ".0";
  } else {
    out.append(digits, 0, whole);
    out += '.';
    out.append(digits, whole);
  }
}

void write_text(std::string& out, const std::string& text) {
  out += '"';
  for (const char c : text) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        // Where char is signed, the bytes of a multi-byte UTF-8 character are negative; without
        // the cast they would pass for control characters and be escaped.
        if (static_cast<unsigned char>(c) < 0x20) {
          char escape[8];
          std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
          out += escape;
        } else {
          out += c;
        }
    }
  }
  out += '"';
}

void write_value(std::string& out, const SettingsValue& value) {
  struct Writer {
    std::string& out;
    void operator()(std::nullptr_t) const { out += "null"; }
    void operator()(bool b) const { out += b ? "true" : "false"; }
    void operator()(const SettingsValue::Integer& i) const { out += i.digits; }
    void operator()(double d) const { write_real(out, d); }
    void operator()(const std::string& s) const { write_text(out, s); }
    void operator()(const SettingsValue::Array& array) const {
      out += '[';
      for (std::size_t i = 0; i < array.size(); ++i) {
        if (i != 0) out += ',';
        write_value(out, array[i]);
      }
      out += ']';
    }
    void operator()(const SettingsValue::Object& object) const {
      out += '{';
      for (std::size_t i = 0; i < object.size(); ++i) {
        if (i != 0) out += ',';
        write_text(out, object[i].first);
        out += ':';
        write_value(out, object[i].second);
      }
      out += '}';
    }
  };
  std::visit(Writer{out}, value.data());
}

}  // namespace

const SettingsValue* SettingsValue::find(std::string_view name) const {
  const auto* object = get_if<Object>();
  if (object == nullptr) return nullptr;
  for (const auto& [key, value] : *object) {
    if (key == name) return &value;
  }
  return nullptr;
}

bool operator==(const SettingsValue& value, std::string_view text) {
  const auto* own = value.get_if<std::string>();
  return own != nullptr && *own == text;
}

// Compares decimal digits, so an integer too large for long long is merely unequal and cannot
// overflow. This relies on digits having no leading zeros and no "-0"; a real 5.0 does not equal
// 5.
bool operator==(const SettingsValue& value, long long number) {
  const auto* own = value.get_if<SettingsValue::Integer>();
  return own != nullptr && own->digits == std::to_string(number);
}

std::string to_json_text(const SettingsValue& value) {
  std::string out;
  write_value(out, value);
  return out;
}

std::ostream& operator<<(std::ostream& out, const SettingsValue& value) {
  return out << to_json_text(value);
}

}  // namespace orvanta
