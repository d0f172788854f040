// Lists of values joined with a separator.

#include "simhost/join.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvanta::simhost {
namespace {

// Joins lists of strings, and of numbers through a function that turns each into text, and
// compares the whole result.
TEST(Join, PutsTheSeparatorBetweenTwoValuesOnly) {
  struct Case {
    const char* name;
    std::vector<std::string> values;
    const char* separator;
    const char* joined;
  };
  // A list of n values gets n - 1 separators even where values are empty: three values with the
  // outer two empty make ",b,".
  const Case kCases[] = {
      {"none", {}, ", ", ""},
      {"one", {"a"}, ", ", "a"},
      {"three", {"a", "b", "c"}, ", ", "a, b, c"},
      {"empty values keep their place", {"", "b", ""}, ",", ",b,"},
      {"no separator", {"a", "b"}, "", "ab"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(join(c.values, c.separator), c.joined);
  }
  EXPECT_EQ(join(std::vector<int>{1, 22, 333}, " x ", [](int n) { return std::to_string(n); }),
            "1 x 22 x 333");
}

}  // namespace
}  // namespace orvanta::simhost
