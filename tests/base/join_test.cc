// Texts joined with a separator, and taken apart at one.

#include "base/join.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace orvanta::base {
namespace {

TEST(Join, PutsTheSeparatorBetweenTwoValuesOnly) {
  struct Case {
    const char* name;
    std::vector<std::string> values;
    const char* separator;
    const char* joined;
  };
  // Empty values count like others: three of them joined by "-" give two separators, "--". An
  // empty list and a single value give no separator at all.
  const Case kCases[] = {
      {"none", {}, ", ", ""},
      {"one", {"a"}, ", ", "a"},
      {"three", {"a", "b", "c"}, ", ", "a, b, c"},
      {"three of unequal length", {"a", "bc", "d"}, ", ", "a, bc, d"},
      {"empty values keep their place", {"", "b", ""}, ",", ",b,"},
      {"empty values keep their separators", {"", "", ""}, "-", "--"},
      {"no separator", {"a", "b"}, "", "ab"},
      {"no separator between lines", {"a\n", "b\n"}, "", "a\nb\n"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(join(c.values, c.separator), c.joined);
  }
  // Values that are not texts go through the function passed last, which turns each into its text.
  EXPECT_EQ(join(std::vector<int>{1, 22, 333}, " x ", [](int n) { return std::to_string(n); }),
            "1 x 22 x 333");
}

// A braced list of mixed types leaves a template no single element type to deduce, so this call
// holds join to accepting such a list directly.
TEST(Join, TakesAListOfTexts) { EXPECT_EQ(join({"a", std::string_view("b"), "c"}, "/"), "a/b/c"); }

TEST(SplitAt, GivesThePiecesThatJoinBack) {
  struct Case {
    const char* name;
    const char* text;
    std::vector<std::string_view> pieces;
  };
  // There is one piece more than there are separators: "/a//b/" has four and gives five pieces,
  // three of them empty. An empty text therefore gives one empty piece, not none.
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

}  // namespace
}  // namespace orvanta::base
