// XML text and attribute values of hostile texts.

#include "base/xml_text.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "base/utf8_text.h"

namespace orvanta::base {
namespace {

using namespace std::string_view_literals;

// What one unusable character or byte turns into, spelled out in bytes in the attribute test
// below.
constexpr std::string_view kR = kReplacement;

TEST(XmlText, EscapesMarkupAndReplacesWhatXmlCannotHold) {
  struct Case {
    const char* name;
    std::string_view text;
    std::string expected;
  };
  // The NUL row needs its sv suffix: a plain literal would convert only up to the zero byte,
  // leaving "a". In the invalid UTF-8 row, 0xC3 expects a continuation byte; "(" is none, so only
  // the lead byte is replaced and "(" survives.
  const Case kCases[] = {
      {"markup", "<a href=\"x\">&'</a>", "&lt;a href=&quot;x&quot;&gt;&amp;&#39;&lt;/a&gt;"},
      {"an entity stays text", "&amp;", "&amp;amp;"},
      {"line breaks and tabs", "a\r\n\tb", "a&#13;\n\tb"},
      {"NUL", "a\0b"sv, std::string("a").append(kR).append("b")},
      {"an escape sequence", "\x1b[31m", std::string(kR) + "[31m"},
      {"U+FFFE", "\xef\xbf\xbe", std::string(kR)},
      {"invalid UTF-8", "\xc3(", std::string(kR) + "("},
      {"outside ASCII", "Caf\xc3\xa9 \xe2\x82\xac", "Caf\xc3\xa9 \xe2\x82\xac"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(xml_text(c.text), c.expected);
  }
}

// An XML parser turns a literal tab or line break in an attribute into a space, so here they must
// be references, unlike in text.
TEST(XmlAttribute, KeepsBlanksOtherThanTheSpaceAsReferences) {
  EXPECT_EQ(xml_attribute("a\r\n\tb \"c\" <&>"), "a&#13;&#10;&#9;b &quot;c&quot; &lt;&amp;&gt;");
  // Two bad bytes give two replacements, not one merged.
  EXPECT_EQ(xml_attribute(std::string_view("\0\xff", 2)), "\xef\xbf\xbd\xef\xbf\xbd");
}

}  // namespace
}  // namespace orvanta::base
