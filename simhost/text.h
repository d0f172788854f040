// Texts the embedded host writes into its records, its e-mails and its
// charts: the one escaping of each format a text a user or a
// host controls lands in (CSV fields, XML for SVG and HTML). The e-mail's
// own encodings are in simhost/report_email.h.

#ifndef ORVANTA_SIMHOST_TEXT_H_
#define ORVANTA_SIMHOST_TEXT_H_

#include <string>
#include <string_view>

namespace orvanta::simhost {

// The replacement character U+FFFD in UTF-8.
inline constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// `text` as valid UTF-8: each byte that does not begin a well-formed
// sequence (a stray continuation byte, a truncated or overlong sequence, a
// surrogate, a value above U+10FFFF) becomes U+FFFD; the rest is kept.
std::string utf8_text(std::string_view text);

// Calls `each(code_point, bytes)` for every character of utf8_text(text),
// `bytes` its UTF-8 form.
template <class Each>
void for_each_character(std::string_view text, Each each);

// A field of a CSV row (RFC 4180), which reads back as utf8_text(text),
// except that a text a spreadsheet would take for a formula (one that
// begins with =, +, -, @, a tab or a CR and is not a number such as
// "-5.0") reads back with a ' before it. The field is in double quotes,
// inner quotes doubled, when it holds a comma, a quote, a CR or a LF.
std::string csv_field(std::string_view text);

// `text` as XML character data: utf8_text(text) with &, <, >, " and ' as
// entities, CR as a character reference (a parser would read a raw one, or
// CR LF, as LF), and the characters XML 1.0 cannot hold (the C0 controls
// but tab and LF, U+FFFE and U+FFFF) as U+FFFD. Tab and LF stay as they are.
std::string xml_text(std::string_view text);

// `text` as an XML attribute value in double quotes: as xml_text, and tab
// and LF as character references too, which the attribute's normalisation
// would turn into blanks.
std::string xml_attribute(std::string_view text);

// Implementation.

namespace text_internal {
// The length of the well-formed UTF-8 sequence at the start of `text` and
// its code point, or {0, 0} when there is none.
struct Decoded {
  std::size_t length;
  char32_t code_point;
};
Decoded decode_one(std::string_view text);
}  // namespace text_internal

template <class Each>
void for_each_character(std::string_view text, Each each) {
  while (!text.empty()) {
    const text_internal::Decoded one = text_internal::decode_one(text);
    if (one.length == 0) {
      each(char32_t{0xFFFD}, kReplacement);
      text.remove_prefix(1);
    } else {
      each(one.code_point, text.substr(0, one.length));
      text.remove_prefix(one.length);
    }
  }
}

}  // namespace orvanta::simhost

#endif  // ORVANTA_SIMHOST_TEXT_H_
