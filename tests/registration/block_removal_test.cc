// Block removal: where a block starts and ends, how nesting is counted, and
// what the file looks like afterwards.

#include "registration/block_removal.h"

#include <gtest/gtest.h>

#include <string>
#include <system_error>
#include <vector>

#include "tests/registration/scratch.h"

namespace orvanta::registration {
namespace {

// Runs a table of small texts through the HTML and the script block removal and compares the whole
// file left behind, line breaks included. Each case is written to one scratch file, its kind picks
// the function that rewrites that file in place, and the result is read back. A last test gives
// both functions a file that does not exist.
enum class Kind { kHtml, kJs };

struct Case {
  const char* name;
  Kind kind;
  const char* input;
  // Unused places are null, so marker_count must not exceed the markers given; a std::string
  // cannot be made from null.
  const char* markers[2];
  int marker_count;
  const char* expected;  // the bytes
};

// Traced for "a marker inside a block restarts the count": the m1 line gives 1, the inner div 2,
// the m2 line starts again at 1 and the next closing gives 0, so "kept" and the two closings stay.
// Without the restart the count would reach 0 at the last line and all would go. With "a brace in
// a string counts", the quoted brace brings 1 down to 0 and the block ends on that line.
constexpr Case kCases[] = {
    {"nested divs go with the block",
     Kind::kHtml,
     "a\n<div m>\n  <div>\n  </div>\n</div>\nb\n",
     {"m"},
     1,
     "a\nb\n"},
    {"CR LF input", Kind::kHtml, "a\r\n<div m>\r\n</div>\r\nb\r\n", {"m"}, 1, "a\r\nb\r\n"},
    {"start line without an opening is removed alone",
     Kind::kHtml,
     "a\nm\n<div>\n",
     {"m"},
     1,
     "a\n<div>\n"},
    {"opened and closed on the start line",
     Kind::kHtml,
     "a\n<div m></div>\nb\n",
     {"m"},
     1,
     "a\nb\n"},
    {"count below zero ends the block, the next starts from zero",
     Kind::kHtml,
     "<div m>\n</div></div>\nx\n<div m>\n<div></div>\n</div>\ny\n",
     {"m"},
     1,
     "x\ny\n"},
    {"a block that never closes runs to the end",
     Kind::kHtml,
     "a\n<div m>\nb\n</div",
     {"m"},
     1,
     "a\n"},
    {"a marker inside a block restarts the count",
     Kind::kHtml,
     "<div m1>\n<div>\n<div m2>\n</div>\nkept\n</div>\n</div>\n",
     {"m1", "m2"},
     2,
     "kept\n</div>\n</div>\n"},
    {"any of the markers starts a block",
     Kind::kHtml,
     "<div a>\n</div>\n<div b>\n</div>\nc\n",
     {"b", "a"},
     2,
     "c\n"},
    {"an opening inside a longer word counts",
     Kind::kHtml,
     "m <divider>\nstill\n</div>\nafter\n",
     {"m"},
     1,
     "after\n"},
    {"markers are case-sensitive", Kind::kHtml, "<div M>\n</div>\n", {"m"}, 1, "<div M>\n</div>\n"},
    {"no marker: every line keeps its own break",
     Kind::kHtml,
     "a\r\nb\rc\nd",
     {"zz"},
     1,
     "a\r\nb\rc\nd"},
    {"no markers remove nothing", Kind::kHtml, "<div>\n</div>\n", {}, 0, "<div>\n</div>\n"},
    {"an empty marker removes everything", Kind::kHtml, "a\n<div>\nb\n", {""}, 1, ""},
    {"braces nest",
     Kind::kJs,
     "a\nfunction m() {\n  if (x) {\n  }\n}\nb\n",
     {"function m"},
     1,
     "a\nb\n"},
    {"a brace in a string counts",
     Kind::kJs,
     "function m() {\n  s = \"}\";\n  t();\n}\n",
     {"function m"},
     1,
     "  t();\n}\n"},
    {"a brace in a comment counts", Kind::kJs, "m(); // {\nx\n}\ny\n", {"m()"}, 1, "y\n"},
    {"divs do not nest in a script", Kind::kJs, "m <div>\nnext\n", {"m"}, 1, "next\n"},
};

TEST(BlockRemoval, Cases) {
  const ScratchDir dir;
  const auto file = dir / "file";
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    write_bytes(file, c.input);
    // A count of 0 gives an empty vector, the case where nothing may be removed.
    const std::vector<std::string> markers(c.markers, c.markers + c.marker_count);
    if (c.kind == Kind::kHtml) {
      delete_blocks_from_html_file(file.string(), markers);
    } else {
      delete_blocks_from_js_file(file.string(), markers);
    }
    // EXPECT lets the remaining cases run after a mismatch; the next one writes its own input
    // first.
    EXPECT_EQ(read_bytes(file), c.expected);
  }
}

TEST(BlockRemoval, MissingFileThrowsAndCreatesNothing) {
  const ScratchDir dir;
  const auto file = dir / "missing.html";
  EXPECT_THROW(delete_blocks_from_html_file(file.string(), {"m"}), std::system_error);
  EXPECT_THROW(delete_blocks_from_js_file(file.string(), {"m"}), std::system_error);
  // Checked after both calls, so it covers the two functions together.
  EXPECT_FALSE(std::filesystem::exists(file));
}

}  // namespace
}  // namespace orvanta::registration
