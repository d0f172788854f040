// Text as valid UTF-8: what every escaping of a text that a user or a host
// controls starts from (CSV fields in base/csv_field.h, XML for SVG and HTML
// in base/xml_text.h; the e-mail's own encodings are in
// simhost/report_email.h).

#ifndef ORVANTA_BASE_UTF8_TEXT_H_
#define ORVANTA_BASE_UTF8_TEXT_H_

#include <string>
#include <string_view>

namespace orvanta::base {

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

}  // namespace orvanta::base

#endif  // ORVANTA_BASE_UTF8_TEXT_H_
