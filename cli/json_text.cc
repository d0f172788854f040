/*
 * Writes a JSON document as indented text by walking it recursively: append_value lays out objects
 * and arrays itself and sends keys and strings through json_string_literal. That function cuts its
 * text into UTF-8 sequences, copying or escaping each valid one and escaping each byte that begins
 * none. The document grows in one string, passed down through the recursion.
 */
#include "cli/json_text.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace orvanta::cli {

namespace {

constexpr char kHex[] = "0123456789abcdef";

// The length of the valid UTF-8 sequence at the start of `text`, or 0:
// no overlong forms, no surrogates, nothing above U+10FFFF.
std::size_t utf8_sequence(std::string_view text) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  // Bounds of the second byte, narrowed after four leads: e0 and f0 shut out overlong forms, ed
  // surrogates (ed a0 80 would be U+D800), f4 what lies above U+10FFFF.
  unsigned char low = 0x80;
  unsigned char high = 0xbf;
  if (lead >= 0xc2 && lead <= 0xdf) {
    length = 2;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    length = 3;
    if (lead == 0xe0) low = 0xa0;
    if (lead == 0xed) high = 0x9f;
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    length = 4;
    if (lead == 0xf0) low = 0x90;
    if (lead == 0xf4) high = 0x8f;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text is invalid; checked before byte(1) reads past it.
  if (text.size() < length) return 0;
  if (byte(1) < low || byte(1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (byte(i) < 0x80 || byte(i) > 0xbf) return 0;
  }
  return length;
}

void append_escape(std::string& out, std::uint32_t unit) {
  out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(unit >> shift) & 0xf];
}

void append_indent(std::string& out, int depth) {
  out.append(2 * static_cast<std::size_t>(depth), ' ');
}

void append_value(std::string& out, const nlohmann::ordered_json& value, int depth) {
  if (value.is_object()) {
    if (value.empty()) {
      out += "{}";
      return;
    }
    out += "{\n";
    std::size_t left = value.size();
    for (const auto& [key, item] : value.items()) {
      append_indent(out, depth + 1);
      out += json_string_literal(key);
      out += ": ";
      append_value(out, item, depth + 1);
      // The last member gets no comma, which JSON forbids there.
      out += --left > 0 ? ",\n" : "\n";
    }
    append_indent(out, depth);
    out += '}';
  } else if (value.is_array()) {
    if (value.empty()) {
      out += "[]";
      return;
    }
    out += "[\n";
    std::size_t left = value.size();
    for (const auto& item : value) {
      append_indent(out, depth + 1);
      append_value(out, item, depth + 1);
      out += --left > 0 ? ",\n" : "\n";
    }
    append_indent(out, depth);
    out += ']';
  } else if (value.is_string()) {
    // Not left to dump(), which by default throws on invalid UTF-8.
    out += json_string_literal(value.get_ref<const std::string&>());
  } else if (value.is_number_float() && !std::isfinite(value.get<double>())) {
    // dump() would write null here and lose which value it was.
    const double number = value.get<double>();
    out.append("\"").append(non_finite_name(number)).append("\"");
  } else {
    out += value.dump();
  }
}

}  // namespace

std::string_view non_finite_name(double number) {
  // NaN is tested first: it compares false with 0 and would come out as "-inf".
  return std::isnan(number) ? "nan" : number > 0 ? "inf" : "-inf";
}

std::string json_string_literal(std::string_view text) {
  std::string out = "\"";
  while (!text.empty()) {
    const std::size_t length = utf8_sequence(text);
    if (length == 0) {
      append_escape(out, 0xdc00u + static_cast<unsigned char>(text[0]));
      text.remove_prefix(1);
      continue;
    }
    const char c = text[0];
    if (length > 1) {
      out.append(text.data(), length);
    } else if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\r') {
      out += "\\r";
    } else if (static_cast<unsigned char>(c) < 0x20) {
      append_escape(out, static_cast<unsigned char>(c));
    } else {
      out += c;
    }
    text.remove_prefix(length);
  }
  out += '"';
  return out;
}

std::string json_text(const nlohmann::ordered_json& document) {
  std::string out;
  append_value(out, document, 0);
  return out;
}

}  // namespace orvanta::cli
