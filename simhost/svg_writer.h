// A small writer of SVG documents: elements with their attributes, written
// one after another into one text. Attribute values and character data are
// escaped for XML (base/xml_text.h), so a text that a user or a host
// controls lands as text; numbers and names pass through as they are.
// Nothing is indented or broken: the caller ends a line where it wants one.

#ifndef ORVANTA_SIMHOST_SVG_WRITER_H_
#define ORVANTA_SIMHOST_SVG_WRITER_H_

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

namespace orvanta::simhost {

class SvgWriter {
 public:
  // Name and value of an attribute, written in the order given.
  using Attributes = std::initializer_list<std::pair<std::string_view, std::string_view>>;

  // The XML declaration of a document in UTF-8, and a line end.
  SvgWriter& declaration();
  // <name a="v" ...>
  SvgWriter& open(std::string_view name, Attributes attributes = {});
  // </name>
  SvgWriter& close(std::string_view name);
  // <name a="v" .../>
  SvgWriter& empty(std::string_view name, Attributes attributes = {});
  // <name a="v" ...>content</name>
  SvgWriter& element(std::string_view name, Attributes attributes, std::string_view content);
  // Character data.
  SvgWriter& text(std::string_view content);
  SvgWriter& line_end() {
    svg_ += '\n';
    return *this;
  }

  const std::string& svg() const& { return svg_; }
  std::string svg() && { return std::move(svg_); }

 private:
  void start_tag(std::string_view name, Attributes attributes);

  std::string svg_;
};

}  // namespace orvanta::simhost

#endif  // ORVANTA_SIMHOST_SVG_WRITER_H_
