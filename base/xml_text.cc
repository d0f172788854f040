/*
 * Escapes a text in one pass over its decoded characters, so that the & of an entity just written
 * is not escaped again; both public functions share the pass and differ only in how tab and LF are
 * written.
 */
#include "base/xml_text.h"

#include "base/utf8_text.h"

namespace orvanta::base {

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
    // Tab, LF and CR have returned above, so the test below 0x20 meets only controls that XML
    // forbids.
    if (code < 0x20 || code == 0xFFFE || code == 0xFFFF) {
      escaped += kReplacement;
    } else {
      // Malformed input arrives as U+FFFD already and is copied here like an ordinary character.
      escaped += bytes;
    }
  });
  return escaped;
}

}  // namespace

std::string xml_text(std::string_view text) { return xml_escaped(text, false); }

std::string xml_attribute(std::string_view text) { return xml_escaped(text, true); }

}  // namespace orvanta::base
