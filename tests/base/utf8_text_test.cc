// Texts made valid UTF-8, against a table of hostile texts.

#include "base/utf8_text.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace orvanta::base {
namespace {

using namespace std::string_view_literals;

constexpr std::string_view kR = kReplacement;

TEST(Utf8Text, ReplacesEachByteThatBeginsNoCharacter) {
  struct Case {
    const char* name;
    std::string_view text;
    std::string expected;
  };
  // Each byte of a broken sequence gets its own replacement, so "\xe2\x82" gives two, not one for
  // the pair. The overlong forms c0 af and e0 80 af would decode to "/" if their length were not
  // checked, ed a0 80 to the surrogate U+D800, and f4 90 80 80 to 0x110000, one past the last code
  // point. The NUL case needs the sv suffix and the explicit length 3, because a plain literal
  // would end at the NUL.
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

}  // namespace
}  // namespace orvanta::base
