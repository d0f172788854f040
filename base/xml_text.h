// A text as XML (the SVG charts, the HTML report), the one escaping of a
// user's or a host's text that lands in markup.

#ifndef ORVANTA_BASE_XML_TEXT_H_
#define ORVANTA_BASE_XML_TEXT_H_

#include <string>
#include <string_view>

namespace orvanta::base {

// `text` as XML character data: utf8_text(text) with &, <, >, " and ' as
// entities, CR as a character reference (a parser would read a raw one, or
// CR LF, as LF), and the characters XML 1.0 cannot hold (the C0 controls
// but tab and LF, U+FFFE and U+FFFF) as U+FFFD. Tab and LF stay as they are.
std::string xml_text(std::string_view text);

// `text` as an XML attribute value in double quotes: as xml_text, and tab
// and LF as character references too, which the attribute's normalisation
// would turn into blanks.
std::string xml_attribute(std::string_view text);

}  // namespace orvanta::base

#endif  // ORVANTA_BASE_XML_TEXT_H_
