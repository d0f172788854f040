// The host's escaping of texts: valid UTF-8, CSV fields and XML text, each
// against a table of hostile texts.

#include "simhost/text.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace orvanta::simhost {
namespace {

using namespace std::string_view_literals;

// Texts the three bytes EF BF BD, which the CSV and attribute cases spell out; the tables below
// build their expected values from it.
constexpr std::string_view kR = kReplacement;

// The rule is one replacement for each bad byte, not one for a bad sequence: the cut-off E2 82
// gives two, and F4 90 80 80 gives four. A valid byte right after a broken sequence is kept, as
// the z in E2 82 z.
TEST(Utf8Text, ReplacesEachByteThatBeginsNoCharacter) {
  struct Case {
    const char* name;
    // A view with its own length, since a plain C string would end at the NUL in "a\0b"; the
    // expected value is a std::string for the same reason.
    std::string_view text;
    std::string expected;
  };
  // C0 AF and E0 80 AF would both decode to 2F, the slash, in more bytes than it needs. ED A0 80
  // would be U+D800, and F4 90 80 80 would be U+110000, one past the last code point.
  const Case kCases[] = {
      {"ASCII", "plain", "plain"},
      {"two, three and four bytes", "\xc3\xa9\xe2\x82\xac\xf0\x9f\x8e\xb0",
       "\xc3\xa9\xe2\x82\xac\xf0\x9f\x8e\xb0"},
      {"NUL is a character", "a\0b"sv, std::string("a\0b", 3)},
      {"a stray continuation byte", "a\x80z", std::string("a").append(kR).append("z")},
      {"a truncated sequence", "\xe2\x82", std::string(kR) + std::string(kR)},
      {"a truncated sequence before ASCII", "\xe2\x82z", std::string(kR) + std::string(kR) + "z"},
      {"an overlong slash", "\xc0\xaf", std::string(kR) + std::string(kR)},
      {"an overlong three bytes", "\xe0\x80\xaf",
       std::string(kR) + std::string(kR) + std::string(kR)},
      {"a surrogate", "\xed\xa0\x80", std::string(kR) + std::string(kR) + std::string(kR)},
      {"above U+10FFFF", "\xf4\x90\x80\x80",
       std::string(kR) + std::string(kR) + std::string(kR) + std::string(kR)},
      {"0xFF", "\xff", std::string(kR)},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(utf8_text(c.text), c.expected);
  }
}

// The apostrophe goes inside the quotes, so =SUM(A1,A2) gets both. A leading tab is only guarded,
// while a leading CR is guarded and quoted too, as it also breaks a row. A leading minus is let
// through when the whole field is a number, so that -5.25 and -inf stay amounts, but +1 is guarded
// although it is one.
TEST(CsvField, QuotesWhatWouldSplitARowAndGuardsFormulas) {
  struct Case {
    const char* name;
    std::string_view text;
    const char* expected;
  };
  const Case kCases[] = {
      {"plain", "Instant Roulette", "Instant Roulette"},
      {"empty", "", ""},
      {"a comma", "a,b", "\"a,b\""},
      {"quotes", "say \"hi\"", "\"say \"\"hi\"\"\""},
      {"CR LF", "a\r\nb", "\"a\r\nb\""},
      {"LF", "a\nb", "\"a\nb\""},
      {"a formula", "=1+2", "'=1+2"},
      {"a formula with a comma", "=SUM(A1,A2)", "\"'=SUM(A1,A2)\""},
      {"a plus", "+1", "'+1"},
      {"a minus before text", "-cmd", "'-cmd"},
      {"an at sign", "@SUM(A1)", "'@SUM(A1)"},
      {"a tab first", "\tx", "'\tx"},
      {"a CR first", "\rx", "\"'\rx\""},
      {"a negative amount", "-5.25", "-5.25"},
      {"a negative exponent", "-1e-05", "-1e-05"},
      {"minus infinity", "-inf", "-inf"},
      {"a lone minus", "-", "'-"},
      {"a formula inside", "a=1", "a=1"},
      {"invalid UTF-8", "a\xff", "a\xef\xbf\xbd"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(csv_field(c.text), c.expected);
  }
}

// A parser would turn a literal CR into LF, so CR becomes a reference while LF and tab stay. NUL,
// escape and U+FFFE have no legal form in XML 1.0, not even as references, hence the replacement.
TEST(XmlText, EscapesMarkupAndReplacesWhatXmlCannotHold) {
  struct Case {
    const char* name;
    std::string_view text;
    std::string expected;
  };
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

// Parsers turn a literal tab or line break in an attribute into a space; a reference survives
// that.
TEST(XmlAttribute, KeepsBlanksOtherThanTheSpaceAsReferences) {
  EXPECT_EQ(xml_attribute("a\r\n\tb \"c\" <&>"), "a&#13;&#10;&#9;b &quot;c&quot; &lt;&amp;&gt;");
  // The length is given because the literal starts with NUL and would otherwise be read as empty.
  EXPECT_EQ(xml_attribute(std::string_view("\0\xff", 2)), "\xef\xbf\xbd\xef\xbf\xbd");
}

}  // namespace
}  // namespace orvanta::simhost
