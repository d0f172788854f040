// The settings reader: documents and the values the host's reader makes of
// them, refusals with what and where, and nesting at any depth.

#include "strategy/settings/settings_reader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>

namespace orvanta {
namespace {

using namespace std::string_view_literals;

// Comparing the written text checks the reader and to_json_text together, including member order
// and the form of numbers.
std::string read_back(std::string_view document) {
  return to_json_text(read_settings_document(document, "form_data.txt"));
}

// The message of the refusal of `document`, or "" when it is read.
std::string refusal(std::string_view document) {
  // Only invalid_argument counts as a refusal; any other exception escapes and fails the test.
  try {
    read_settings_document(document, "form_data.txt");
  } catch (const std::invalid_argument& error) {
    return error.what();
  }
  return "";
}

TEST(SettingsReader, ReadsValuesAsTheHostsReaderDoes) {
  struct Case {
    std::string_view document;
    std::string_view value;  // as to_json_text writes it
  };
  // A repeated member keeps its first place but takes its last value. The integer -0 loses its
  // sign, whereas the float -1e-400 underflows to -0.0. The two values near 2.47e-324 lie just
  // above and just below half the smallest double, so one rounds up to 5e-324 and the other down
  // to 0.0. Digits and exponent are judged together: 1e-23 times 1e330 is a finite 1e+307. A
  // leading byte order mark is dropped.
  constexpr Case kCases[] = {
      {R"({"prog": "3", "pause": 2, "option_menu_mode": "Agressive"})",
       R"({"prog":"3","pause":2,"option_menu_mode":"Agressive"})"},
      {R"({"b": 1, "a": {"z": [], "y": {}}})", R"({"b":1,"a":{"z":[],"y":{}}})"},
      {R"({"a": 1, "b": 2, "a": 3})", R"({"a":3,"b":2})"},
      {"123456789012345678901234567890", "123456789012345678901234567890"},
      {"[-98765432109876543210, -0, 0, -7]", "[-98765432109876543210,0,0,-7]"},
      {"[NaN, Infinity, -Infinity]", "[NaN,Infinity,-Infinity]"},
      {"[1E400, -1E400, 1e-400, -1e-400, 1e999999999999999999999]",
       "[Infinity,-Infinity,0.0,-0.0,Infinity]"},
      {"[0.1, 1.5, 3.0, 1e5, 1E+2, 1e-2, 1e-5, 1e16, 1e15, 0e999999]",
       "[0.1,1.5,3.0,100000.0,100.0,0.01,1e-05,1e+16,1000000000000000.0,0.0]"},
      {"[4e-320, 2.4703282292062328e-324, 2.4703282292062327e-324, 1.7976931348623159e308]",
       "[4e-320,5e-324,0.0,Infinity]"},
      {"[0.000123e-400, 123000e305, 0.00000000000000000000001e330]", "[0.0,Infinity,1e+307]"},
      {R"("\u00e9\ud83d\ude00 \" \\ \/ \b \f \n \r \t \u001f")",
       "\"\u00e9\U0001F600 \\\" \\\\ / \\b \\f \\n \\r \\t \\u001f\""},
      {"\"a\\u0000b\"", "\"a\\u0000b\""},
      {" \t\r\n{\"\": null, \"x\" : [true , false]} \n", R"({"":null,"x":[true,false]})"},
      {"\xEF\xBB\xBF{\"prog\": 2}", R"({"prog":2})"},
      {"\"\xF0\x9F\x98\x80\x7F\"", "\"\xF0\x9F\x98\x80\x7F\""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.document);
    EXPECT_EQ(read_back(c.document), c.value);
  }
}

TEST(SettingsReader, RefusesWhatTheHostsReaderRefusesSayingWhatAndWhere) {
  struct Case {
    std::string_view document;
    std::string_view message;  // after "form_data.txt is not "
  };
  // A number ends at its last valid character, so "01" and "1." leave extra data at column 2.
  // Columns count characters and offsets count bytes: after a quote and a two-byte letter, the
  // zero byte is at column 3 but offset 3 from zero. A skipped byte order mark still takes one
  // column and three bytes. The sv suffix keeps the zero bytes, at which a plain literal's length
  // would end. Undecodable bytes are reported by offset alone; among them are an overlong form, an
  // encoded surrogate and a value above U+10FFFF.
  const Case kCases[] = {
      {"", "a JSON document: expected a value at line 1, column 1 (byte offset 0, the end"},
      {"Inf", "a JSON document: expected a value at line 1, column 1 (byte offset 0)"},
      {"-NaN", "expected a value at line 1, column 2"},
      {"nan", "expected a value at line 1, column 1"},
      {"[1,]", "expected a value at line 1, column 4"},
      {R"({"a": 1,})", "expected a member name in double quotes at line 1, column 9"},
      {"{\"a\": 1,\n \"b\" 2}",
       "expected ':' after a member name at line 2, column 6 (byte offset 14)"},
      {"[1 2]", "expected ',' or ']' after an element at line 1, column 4"},
      {R"({"a": 1 "b": 2})", "expected ',' or '}' after a member at line 1, column 9"},
      {"01", "extra data after the document at line 1, column 2"},
      {"1.", "extra data after the document at line 1, column 2"},
      {"1e+", "extra data after the document at line 1, column 2"},
      {"+1", "expected a value at line 1, column 1"},
      {"[1]\0"sv,
       "extra data after the document at line 1, column 4 (byte offset 3, the byte 0x00)"},
      {"[1,\0 2]"sv, "expected a value at line 1, column 4 (byte offset 3, the byte 0x00)"},
      {"\"\xC3\xA9\0\""sv,
       "raw control character in a text (write it as an escape) at line 1, "
       "column 3 (byte offset 3, the byte 0x00)"},
      {"\"a\nb\"", "raw control character in a text"},
      {"\x0b"
       "1",
       "expected a value at line 1, column 1 (byte offset 0, the byte 0x0b)"},
      {R"("\x")", "invalid escape at line 1, column 2"},
      {R"("\u12g4")", "invalid \\uXXXX escape at line 1, column 2"},
      {R"("\u12)", "invalid \\uXXXX escape at line 1, column 2"},
      {R"(["abc)", "unterminated text at line 1, column 2"},
      {R"("\ud800")",
       "lone high surrogate escape (a UTF-8 text cannot hold it) at line 1, column 2"},
      {R"("\ud800\u0041")", "lone high surrogate escape"},
      {R"("x\udc00")",
       "lone low surrogate escape (a UTF-8 text cannot hold it) at line 1, column 3"},
      {"{\"a\": \"\xFF\"}", "UTF-8 text: the byte 0xff at byte offset 7 cannot be decoded"},
      {"\xC0\x80", "UTF-8 text: the byte 0xc0 at byte offset 0"},
      {"\"\xED\xA0\x80\"", "UTF-8 text: the byte 0xed at byte offset 1"},
      {"\"\xF4\x90\x80\x80\"", "UTF-8 text: the byte 0xf4 at byte offset 1"},
      {"\"\xE2\x82\"", "UTF-8 text: the byte 0xe2 at byte offset 1"},
      {"\xEF\xBB\xBF\xEF\xBB\xBF{}", "expected a value at line 1, column 2 (byte offset 3)"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.document);
    const std::string message = refusal(c.document);
    // rfind with position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(message.rfind("form_data.txt is not ", 0), 0u) << message;
    EXPECT_NE(message.find(c.message), std::string::npos) << message;
  }
}

// The result is depth levels around inner; if inner is itself an array or object, it adds one more
// level.
std::string nested(std::size_t depth, std::string_view open, std::string_view inner,
                   std::string_view close) {
  std::string document;
  for (std::size_t i = 0; i < depth; ++i) document += open;
  document += inner;
  for (std::size_t i = 0; i < depth; ++i) document += close;
  return document;
}

TEST(SettingsReader, DeepNestingIsReadUpToTheLimitAndRefusedBeyondIt) {
  struct Case {
    std::size_t depth;
    bool read;
  };
  // The first two cases sit on either side of the limit. The large ones would exhaust the stack of
  // a reader that recursed into each level before refusing.
  constexpr Case kCases[] = {
      {kMaxSettingsDepth, true},
      {kMaxSettingsDepth + 1, false},
      {100'000, false},
      {10'000'000, false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.depth);
    for (const auto& [open, close] : {std::pair{"[", "]"}, std::pair{"{\"a\":", "}"}}) {
      // The innermost "[]" is a level of its own, hence one wrapper fewer than the wanted depth.
      const std::string document = nested(c.depth - 1, open, "[]", close);
      if (c.read) {
        // Read, copied, compared, written and destroyed without running out
        // of stack.
        const SettingsValue value = read_settings_document(document, "form_data.txt");
        const SettingsValue copy = value;
        EXPECT_EQ(copy, value);
        // Equal to the input because the document is built without blanks.
        EXPECT_EQ(to_json_text(copy), document);
      } else {
        // The refusal points at the first bracket beyond the limit, right after 1000 openings. For
        // "[" that is column 1000 * 1 + 1 = 1001, and for the five characters of {"a": it is 1000
        // * 5 + 1 = 5001.
        EXPECT_NE(refusal(document).find("arrays and objects nested more than 1000 levels deep at "
                                         "line 1, column " +
                                         std::to_string(kMaxSettingsDepth * std::strlen(open) + 1)),
                  std::string::npos)
            << refusal(document);
      }
    }
  }
}

TEST(SettingsValue, ComparesWithTextsAndIntegers) {
  const SettingsValue value = read_settings_document(R"(["2", 3, 3.0, null])", "test");
  // The reference points into value, which must outlive it.
  const auto& array = *value.get_if<SettingsValue::Array>();
  EXPECT_TRUE(array[0] == "2");
  EXPECT_FALSE(array[0] == 2);
  EXPECT_TRUE(array[1] == 3);
  EXPECT_FALSE(array[1] == "3");
  EXPECT_FALSE(array[2] == 3);
  EXPECT_TRUE(array[3].is_null());
  // Looking up a member in an array gives a null pointer, not an error.
  EXPECT_EQ(value.find("x"), nullptr);
  const SettingsValue nan = read_settings_document("NaN", "test");
  // NaN differs even from itself, so equality may not take a shortcut for the same object.
  EXPECT_NE(nan, nan);
}

}  // namespace
}  // namespace orvanta
