// The three insertions on small files: where the fragment goes, which lines
// are copied, each line's own line break kept and the file's taken by the
// fragment, and the files they must leave alone.

#include "registration/code_insertion.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "base/join.h"
#include "registration/text_lines.h"
#include "tests/registration/scratch.h"

namespace orvanta::registration {
namespace {

// Checks three ways to insert a fragment below the first line that contains a target text.
// kAfterLine puts it directly under that line; the other two first repeat the one or three lines
// that follow, so these stand both above and below the fragment. Op selects the function and
// call() gives all three one shape, so a single table can serve them. A missing target or an
// unreadable file is reported as text on the stream, not thrown, and the file keeps its bytes. The
// last test makes the same edits in memory, with the fragment's indentation fitted.
enum class Op { kAfterLine, kAfterTwoLines, kAfterThreeLines };

// Each case returns the void call itself, which a void function may do, so no case runs on into
// the next.
void call(Op op, const std::string& file, const std::string& code, const std::string& target,
          std::ostream& out) {
  switch (op) {
    case Op::kAfterLine:
      return add_code_after_line(file, code, target, out);
    case Op::kAfterTwoLines:
      return add_code_after_two_lines(file, code, target, out);
    case Op::kAfterThreeLines:
      return add_code_after_three_lines(file, code, target, out);
  }
}

constexpr const char* kNotFoundZz = "Target line 'zz' not found in file. Code not added.\n";
// Comes from kAfterThreeLines when one or two lines follow the anchor. No line after it is
// accepted: "a\nL\n" becomes "a\nL\n\nX\n". Only the first anchor counts, so "L\nA\nL\n" fails
// with two lines after it, although its second anchor is the last line.
constexpr const char* kTooFewLines = "An error occurred: line index out of range";

struct Case {
  const char* name;
  Op op;
  const char* input;
  const char* target;
  const char* expected;  // the bytes; nullptr: the file keeps its bytes
  const char* message;   // the whole output, or its start when it is kTooFewLines
};

// Every case inserts the fragment "\nX\n".
constexpr Case kCases[] = {
    {"line, LF", Op::kAfterLine, "a\nL\nb\n", "L", "a\nL\nX\nb\n", ""},
    {"line, CR LF", Op::kAfterLine, "a\r\nL\r\nb\r\n", "L", "a\r\nL\r\nX\r\nb\r\n", ""},
    {"line, a lone CR stays inside its line", Op::kAfterLine, "a\nL\rz\nb\n", "L",
     "a\nL\rz\nX\nb\n", ""},
    {"line, CR LF, a lone CR inside a line", Op::kAfterLine, "a\r\nL\r\nb\rc\r\n", "L",
     "a\r\nL\r\nX\r\nb\rc\r\n", ""},
    {"line, mixed breaks, no final break", Op::kAfterLine, "a\r\nL\rb", "L", "a\r\nL\rb\r\nX\r\n",
     ""},
    {"line, the fragment takes the first line's break", Op::kAfterLine, "a\nL\r\nb\r\n", "L",
     "a\nL\nX\nb\r\n", ""},
    {"line, CR LF first: the fragment takes CR LF", Op::kAfterLine, "a\r\nL\nb\n", "L",
     "a\r\nL\r\nX\r\nb\n", ""},
    {"line, anchor last with a break", Op::kAfterLine, "a\nL\n", "L", "a\nL\nX\n", ""},
    {"line, anchor last without a break", Op::kAfterLine, "a\nL", "L", "a\nL\nX\n", ""},
    {"line, anchor twice: only the first", Op::kAfterLine, "L1\nx\nL2\n", "L", "L1\nX\nx\nL2\n",
     ""},
    {"line, anchor inside a longer line", Op::kAfterLine, "  <b>L</b>\nc\n", "L",
     "  <b>L</b>\nX\nc\n", ""},
    {"line, anchor with a trailing blank", Op::kAfterLine, "Q\nQ \n", "Q ", "Q\nQ \nX\n", ""},
    {"line, case-sensitive", Op::kAfterLine, "l\n", "L", nullptr,
     "Target line 'L' not found in file. Code not added.\n"},
    {"line, empty anchor: first line", Op::kAfterLine, "a\nb\n", "", "a\nX\nb\n", ""},
    {"line, the LF is searched too", Op::kAfterLine, "L\r\nM", "M\n", nullptr,
     "Target line 'M\n' not found in file. Code not added.\n"},
    {"line, missing anchor in CR LF", Op::kAfterLine, "a\r\nb\r\n", "zz", nullptr, kNotFoundZz},
    {"line, empty file", Op::kAfterLine, "", "", nullptr,
     "Target line '' not found in file. Code not added.\n"},
    {"two, LF", Op::kAfterTwoLines, "L\nA\nB\n", "L", "L\nA\n\nX\nA\nB\n", ""},
    {"two, CR LF", Op::kAfterTwoLines, "L\r\nA\r\nB\r\n", "L", "L\r\nA\r\n\r\nX\r\nA\r\nB\r\n", ""},
    {"two, the copy keeps its own break", Op::kAfterTwoLines, "L\nA\r\nB\n", "L",
     "L\nA\r\n\nX\nA\r\nB\n", ""},
    {"two, anchor twice", Op::kAfterTwoLines, "L\nA\nL\nB\n", "L", "L\nA\n\nX\nA\nL\nB\n", ""},
    {"two, anchor last with a break", Op::kAfterTwoLines, "a\nL\n", "L", "a\nL\n\nX\n", ""},
    {"two, anchor last without a break", Op::kAfterTwoLines, "a\nL", "L", "a\nL\nX\n", ""},
    {"two, missing anchor", Op::kAfterTwoLines, "a\r\nb", "zz", nullptr, kNotFoundZz},
    {"three, LF", Op::kAfterThreeLines, "L\nA\nB\nC\nD\n", "L", "L\nA\nB\nC\n\nX\nA\nB\nC\nD\n",
     ""},
    {"three, CR LF", Op::kAfterThreeLines, "L\r\nA\r\nB\r\nC\r\n", "L",
     "L\r\nA\r\nB\r\nC\r\n\r\nX\r\nA\r\nB\r\nC\r\n", ""},
    {"three, exactly three, no final break", Op::kAfterThreeLines, "L\nA\nB\nC", "L",
     "L\nA\nB\nC\nX\nA\nB\nC", ""},
    {"three, anchor last", Op::kAfterThreeLines, "a\nL\n", "L", "a\nL\n\nX\n", ""},
    {"three, one line after", Op::kAfterThreeLines, "L\r\nA\r\n", "L", nullptr, kTooFewLines},
    {"three, two lines after", Op::kAfterThreeLines, "x\nL\nA\nB", "L", nullptr, kTooFewLines},
    {"three, two after the first of two anchors", Op::kAfterThreeLines, "L\nA\nL\n", "L", nullptr,
     kTooFewLines},
    {"three, missing anchor", Op::kAfterThreeLines, "a\nb\nc\nd\n", "zz", nullptr, kNotFoundZz},
};

TEST(CodeInsertion, Cases) {
  const ScratchDir dir;
  const auto file = dir / "page.html";
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    write_bytes(file, c.input);
    std::ostringstream out;
    call(c.op, file.string(), "\nX\n", c.target, out);
    if (c.message == kTooFewLines) {
      EXPECT_EQ(out.str().rfind(kTooFewLines, 0), 0u) << out.str();
      EXPECT_EQ(out.str().find('\n'), out.str().size() - 1) << "one line: " << out.str();
    } else {
      EXPECT_EQ(out.str(), c.message);
    }
    EXPECT_EQ(read_bytes(file), c.expected ? c.expected : std::string(c.input));
  }
}

TEST(CodeInsertion, NotFoundMessageRepeatsTheAnchorExactly) {
  const ScratchDir dir;
  const auto file = dir / "page.html";
  write_bytes(file, "<input>\n");
  // The 40 blanks keep the anchor from matching the file's only line, which a trimmed anchor would
  // match, and the message has to show all of them.
  const std::string anchor = std::string(40, ' ') + "<input>";
  std::ostringstream out;
  add_code_after_two_lines(file.string(), "\nX\n", anchor, out);
  EXPECT_EQ(out.str(),
            "Target line '                                        <input>' not found "
            "in file. Code not added.\n");
}

TEST(CodeInsertion, FragmentIsWrittenUnchanged) {
  const ScratchDir dir;
  const auto file = dir / "scripts.js";
  write_bytes(file, "call();\nnext();\n");
  std::ostringstream out;
  // A fragment without a leading break runs on from the anchor line's text,
  // and a CR inside it is not a line break of the file.
  add_code_after_line(file.string(), " // tail\r x", "call();", out);
  EXPECT_EQ(out.str(), "");
  EXPECT_EQ(read_bytes(file), "call(); // tail\r xnext();\n");
}

TEST(CodeInsertion, AFileWithoutALineBreakOfItsOwnGetsThePlatformsInTheFragment) {
  const ScratchDir dir;
  const auto file = dir / "page.html";
  // Lone CRs are no line breaks: the file is one line.
  write_bytes(file, "a\rL\rb\r");
  std::ostringstream out;
  add_code_after_line(file.string(), "\nX\n", "L", out);
  EXPECT_EQ(out.str(), "");
  EXPECT_EQ(read_bytes(file), "a\rL\rb\r" + platform_text("\nX\n"));
}

TEST(CodeInsertion, SecondCallInsertsAgain) {
  const ScratchDir dir;
  const auto file = dir / "page.html";
  std::ostringstream out;

  write_bytes(file, "L\nA\n");
  add_code_after_line(file.string(), "\nX1\n", "L", out);
  add_code_after_line(file.string(), "\nX2\n", "L", out);
  EXPECT_EQ(read_bytes(file), "L\nX2\nX1\nA\n") << "the newer copy goes above";

  write_bytes(file, "L\nA\n");
  add_code_after_two_lines(file.string(), "\nX1\n", "L", out);
  add_code_after_two_lines(file.string(), "\nX2\n", "L", out);
  EXPECT_EQ(read_bytes(file), "L\nA\n\nX2\nA\n\nX1\nA\n");
  EXPECT_EQ(out.str(), "");
}

TEST(CodeInsertion, UnreadableFileIsReportedAndNothingIsCreated) {
  const ScratchDir dir;
  struct Target {
    const char* name;
    std::filesystem::path path;
  };
  // A folder exists but cannot be read as a file, so a test for existence alone would not catch
  // this target.
  std::filesystem::create_directory(dir / "folder");
  const Target targets[] = {{"missing file", dir / "missing.html"}, {"a folder", dir / "folder"}};
  for (const auto& target : targets) {
    SCOPED_TRACE(target.name);
    for (const Op op : {Op::kAfterLine, Op::kAfterTwoLines, Op::kAfterThreeLines}) {
      std::ostringstream out;
      call(op, target.path.string(), "\nX\n", "L", out);
      EXPECT_EQ(out.str().rfind("An error occurred: ", 0), 0u) << out.str();
      // The start of the message and the path are fixed; the wording between or after them may
      // differ between systems and is not checked.
      EXPECT_NE(out.str().find(target.path.string()), std::string::npos) << out.str();
    }
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "missing.html"));
  EXPECT_TRUE(std::filesystem::is_empty(dir / "folder"));
}

// The edit in memory, with the fragment fitted under the line it follows.
TEST(CodeInsertion, FragmentTakesTheIndentationOfTheLineItFollows) {
  struct IndentCase {
    const char* name;
    Placement placement;
    const char* input;
    const char* code;
    const char* expected;
  };
  constexpr IndentCase kIndentCases[] = {
      {"after the anchor, its own shape kept", Placement::kAfterLine, "  L\nb\n",
       "\n    X\n      Y\n", "  L\n  X\n    Y\nb\n"},
      {"a fragment flush left moves in", Placement::kAfterLine, "    L\n", "\nX\n  Y\n",
       "    L\n    X\n      Y\n"},
      {"tabs are kept as they are", Placement::kAfterLine, "\t\tL\n", "\n  X\n", "\t\tL\n\t\tX\n"},
      {"an anchor flush left takes the fragment out", Placement::kAfterLine, "L\n", "\n    X\n",
       "L\nX\n"},
      {"two: like the copied line", Placement::kAfterTwoLines, "      L\n  }\nz\n", "\nX\n",
       "      L\n  }\n\n  X\n  }\nz\n"},
      {"two: like the anchor when it is last", Placement::kAfterTwoLines, " L", "\nX\n",
       " L\n X\n"},
      {"three: like the third copy", Placement::kAfterThreeLines, "    L\n  }\n })\n}\nz\n",
       "\nf {\n  g;\n", "    L\n  }\n })\n}\n\nf {\n  g;\n  }\n })\n}\nz\n"},
      {"blanks at line ends are dropped, empty lines stay empty", Placement::kAfterLine, "  L\n",
       "\n X \t\n   \n\n Y  \n", "  L\n  X\n\n\n  Y\n"},
      {"text before the first break continues the anchor line", Placement::kAfterLine, "  L\nb\n",
       " // t \n X\n", "  L // t\n  X\nb\n"},
  };
  for (const auto& c : kIndentCases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> lines = split_lines(c.input);
    std::ostringstream out;
    ASSERT_TRUE(insert_code(lines, c.placement, c.code, "L", out, Indentation::kLikeTheLineBefore));
    // A file without a line break of its own takes the platform's.
    const bool has_break = std::string_view(c.input).find('\n') != std::string_view::npos;
    EXPECT_EQ(base::join(lines),
              has_break ? std::string(c.expected) : with_line_breaks(c.expected, kLineBreak));
    EXPECT_EQ(out.str(), "");
  }
}

}  // namespace
}  // namespace orvanta::registration
