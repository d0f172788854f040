// CSV fields of hostile texts: what would split a row, what a spreadsheet
// would run as a formula.

#include "base/csv_field.h"

#include <gtest/gtest.h>

#include <string_view>

namespace orvanta::base {
namespace {

TEST(CsvField, QuotesWhatWouldSplitARowAndGuardsFormulas) {
  struct Case {
    const char* name;
    std::string_view text;
    const char* expected;
  };
  // The guard is an apostrophe before the text, and it goes inside the quotes when both are
  // needed: =SUM(A1,A2) has a comma as well. A first tab is guarded but not quoted, a first CR
  // gets both. A leading minus is let through when the whole text is a number, as in -5.25, -1e-05
  // or -inf, but not in "-" or "-cmd"; "+1" is guarded all the same.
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

}  // namespace
}  // namespace orvanta::base
