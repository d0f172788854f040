// The SVG writer: elements in the order written, attributes in the order
// given, and every value and text escaped for where it lands.

#include "simhost/svg_writer.h"

#include <gtest/gtest.h>

#include <string>

namespace orvanta::simhost {
namespace {

TEST(SvgWriter, WritesElementsInOrderWithTheirAttributes) {
  SvgWriter svg;
  svg.declaration().open("svg", {{"width", "10"}, {"height", "20"}}).line_end();
  svg.empty("rect", {{"width", "100%"}, {"fill", "white"}})
      .element("text", {{"x", "1"}}, "spin")
      .open("g", {})
      .element("title", {}, "a pause")
      .close("g")
      .line_end();
  svg.close("svg").line_end();
  EXPECT_EQ(svg.svg(),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<svg width=\"10\" height=\"20\">\n"
            "<rect width=\"100%\" fill=\"white\"/><text x=\"1\">spin</text>"
            "<g><title>a pause</title></g>\n"
            "</svg>\n");
}

// A text a user or a host controls cannot close its attribute or element.
TEST(SvgWriter, EscapesAttributeValuesAndTexts) {
  struct Case {
    const char* name;
    const char* value;
    const char* attribute;  // as the value of an attribute
    const char* text;       // as character data
  };
  constexpr Case kCases[] = {
      {"markup", "<a & \"b\" 'c'>", "&lt;a &amp; &quot;b&quot; &#39;c&#39;&gt;",
       "&lt;a &amp; &quot;b&quot; &#39;c&#39;&gt;"},
      {"line breaks", "a\tb\nc\rd", "a&#9;b&#10;c&#13;d", "a\tb\nc&#13;d"},
      {"invalid UTF-8", "a\xff", "a\xEF\xBF\xBD", "a\xEF\xBF\xBD"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    SvgWriter svg;
    svg.element("text", {{"class", c.value}}, c.value);
    EXPECT_EQ(std::move(svg).svg(),
              std::string("<text class=\"") + c.attribute + "\">" + c.text + "</text>");
  }
}

}  // namespace
}  // namespace orvanta::simhost
