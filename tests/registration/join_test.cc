// Joining texts, and writing LF text with another line break.

#include "registration/join.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "registration/text_lines.h"

namespace orvanta::registration {
namespace {

// Empty parts count like any other: three empty parts still have two gaps between them and give
// "--", while no parts and one part have no gap and so no separator.
TEST(Join, PutsTheSeparatorBetweenEachTwoParts) {
  struct Case {
    const char* name;
    std::vector<std::string> parts;
    const char* separator;
    const char* joined;
  };
  const Case cases[] = {
      {"no parts", {}, ", ", ""},
      {"one part", {"a"}, ", ", "a"},
      {"three parts", {"a", "bc", "d"}, ", ", "a, bc, d"},
      {"empty parts keep their separators", {"", "", ""}, "-", "--"},
      {"no separator", {"a\n", "b\n"}, "", "a\nb\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(join(c.parts, c.separator), c.joined);
  }
}

// The pieces number one more than the separators: "/a//b/" holds four and gives five pieces, with
// empty ones at both ends and between the doubled slashes. Even an empty text gives one empty
// piece, not none, and joining restores the text exactly.
TEST(SplitAt, GivesThePiecesThatJoinBack) {
  struct Case {
    const char* name;
    const char* text;
    std::vector<std::string_view> pieces;
  };
  const Case cases[] = {
      {"empty", "", {""}},
      {"no separator", "ab", {"ab"}},
      {"separators inside and at both ends", "/a//b/", {"", "a", "", "b", ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(split_at(c.text, '/'), c.pieces);
    EXPECT_EQ(join(split_at(c.text, '/'), "/"), c.text);
  }
}

TEST(Join, TakesAListOfTexts) { EXPECT_EQ(join({"a", std::string_view("b"), "c"}, "/"), "a/b/c"); }

// Only LF is replaced, so a lone CR passes through and "a\rb\n" becomes "a\rb\r\n". No break is
// added to a text that ends without one.
TEST(WithLineBreaks, ReplacesEveryLfAndNothingElse) {
  struct Case {
    const char* name;
    const char* lf_text;
    const char* crlf_text;
  };
  constexpr Case kCases[] = {
      {"empty", "", ""},
      {"only a break", "\n", "\r\n"},
      {"breaks inside and at the end", "a\nb\n", "a\r\nb\r\n"},
      {"no final break", "a\n\nb", "a\r\n\r\nb"},
      {"a CR stays as it is", "a\rb\n", "a\rb\r\n"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(with_line_breaks(c.lf_text, "\r\n"), c.crlf_text);
    // Asking for LF must give the text back unchanged.
    EXPECT_EQ(with_line_breaks(c.lf_text, "\n"), c.lf_text);
  }
}

}  // namespace
}  // namespace orvanta::registration
