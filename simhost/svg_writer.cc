/*
 * Appends each piece of markup to the one string svg_ as it is called, so the document's order is
 * the order of the calls, and the returned reference lets them be chained. No stack of open
 * elements is kept: the caller must pair each open() with a close() of the same name.
 */
#include "simhost/svg_writer.h"

#include "base/xml_text.h"

namespace orvanta::simhost {

SvgWriter& SvgWriter::declaration() {
  svg_ += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  return *this;
}

// Leaves the tag unfinished, so that open() can end it with > and empty() with />.
void SvgWriter::start_tag(std::string_view name, Attributes attributes) {
  svg_ += '<';
  svg_ += name;
  for (const auto& [attribute, value] : attributes) {
    svg_ += ' ';
    svg_ += attribute;
    svg_ += "=\"";
    svg_ += base::xml_attribute(value);
    svg_ += '"';
  }
}

SvgWriter& SvgWriter::open(std::string_view name, Attributes attributes) {
  start_tag(name, attributes);
  svg_ += '>';
  return *this;
}

SvgWriter& SvgWriter::close(std::string_view name) {
  svg_ += "</";
  svg_ += name;
  svg_ += '>';
  return *this;
}

SvgWriter& SvgWriter::empty(std::string_view name, Attributes attributes) {
  start_tag(name, attributes);
  svg_ += "/>";
  return *this;
}

SvgWriter& SvgWriter::element(std::string_view name, Attributes attributes,
                              std::string_view content) {
  return open(name, attributes).text(content).close(name);
}

SvgWriter& SvgWriter::text(std::string_view content) {
  svg_ += base::xml_text(content);
  return *this;
}

}  // namespace orvanta::simhost
