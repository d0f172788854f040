// Reading lines with the line breaks they have, writing them as they are,
// the line break of a file, and the safe replacement of a file.

#include "registration/text_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "tests/registration/scratch.h"

namespace orvanta::registration {
namespace {

namespace fs = std::filesystem;

// A line ends at LF alone, and a CR is part of the break only when it stands directly before that
// LF. So "a\r\r\nb" gives two lines, the first keeping both CRs, while "a\rb\r" stays one line.
// Empty text gives no lines rather than one empty line.
TEST(TextLines, SplitsAtEachLfAndKeepsEachLinesOwnBreak) {
  struct Case {
    const char* name;
    const char* text;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"empty", "", {}},
      {"LF", "a\nb\n", {"a\n", "b\n"}},
      {"CR LF", "a\r\nb\r\n", {"a\r\n", "b\r\n"}},
      {"a lone CR is no break", "a\rb\r", {"a\rb\r"}},
      {"CR CR LF: a CR and a CR LF", "a\r\r\nb", {"a\r\r\n", "b"}},
      {"LF CR", "a\n\rb", {"a\n", "\rb"}},
      {"mixed", "a\nb\r\nc\n", {"a\n", "b\r\n", "c\n"}},
      {"no final break", "a\nb", {"a\n", "b"}},
      {"only breaks", "\r\n\n\r", {"\r\n", "\n", "\r"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(split_lines(c.text), c.lines);
    // This checks the table itself: the expected lines joined give back the input, so a split that
    // matches them has lost and added nothing.
    std::string joined;
    for (const auto& line : c.lines) joined += line;
    EXPECT_EQ(joined, c.text) << "the lines are the text";
  }
}

// Just one final LF or CR LF is cut from a line's text: "a\r\r\n" keeps its first CR, and a CR
// without an LF is text. The break of a file is that of its first line that has one.
TEST(TextLines, ALinesTextAndAFilesLineBreak) {
  EXPECT_EQ(line_text("a\r\n"), "a");
  EXPECT_EQ(line_text("a\n"), "a");
  EXPECT_EQ(line_text("a\r"), "a\r");
  EXPECT_EQ(line_text("a\r\r\n"), "a\r");
  EXPECT_EQ(line_text("a"), "a");
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    std::string_view line_break;
  };
  // The first two cases hold one break of each kind in opposite order, so neither a count nor a
  // fixed preference could pass both.
  const Case cases[] = {
      {"LF", {"a\n", "b\r\n"}, "\n"},
      {"CR LF", {"a\r\n", "b\n"}, "\r\n"},
      {"the first line with a break", {"a\rb\r", "c\r\n"}, "\r\n"},
      {"none: the platform's", {"a\rb"}, kExpectedBreak},
      {"no lines: the platform's", {}, kExpectedBreak},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(line_break_of(c.lines), c.line_break);
  }
}

// Unlike a plain replacement of LF, CR LF is taken here as one break: fitting "a\r\nb" to CR LF
// leaves it alone instead of doubling the CR. A lone CR stays in either direction.
TEST(TextLines, FittedLineBreaksAreAllOfOneForm) {
  EXPECT_EQ(fitted_line_breaks("\na\r\nb\rc\n", "\r\n"), "\r\na\r\nb\rc\r\n");
  EXPECT_EQ(fitted_line_breaks("\r\na\r\nb\rc\n", "\n"), "\na\nb\rc\n");
  EXPECT_EQ(fitted_line_breaks("", "\r\n"), "");
  EXPECT_EQ(fitted_line_breaks("a\r", "\n"), "a\r");
}

TEST(TextLines, WritesTheLinesAsTheyAre) {
  const ScratchDir dir;
  const auto file = dir / "scripts.js";
  write_bytes(file, "old\n");
  // The last line has no break and must not gain one, and the mixed breaks must not be made
  // uniform.
  write_lines(file, {"a\r\n", "b\n", "c\rd\r\n", "e"});
  EXPECT_EQ(read_bytes(file), "a\r\nb\nc\rd\r\ne");
  // The extra parentheses are needed because the preprocessor would otherwise split the macro's
  // arguments at the commas within the braces.
  EXPECT_EQ(read_lines(file), (std::vector<std::string>{"a\r\n", "b\n", "c\rd\r\n", "e"}));
}

TEST(TextLines, ReplacementKeepsPermissionsAndLeavesNothingBeside) {
  const ScratchDir dir;
  const auto file = dir / "index.html";
  write_bytes(file, "old\r\n");
  // Mode 0640 differs from the 0644 that a new file gets under the common umask 022, so the check
  // below can tell kept permissions from default ones.
  const auto perms = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
  fs::permissions(file, perms);

  write_lines(file, {"new\n", "last"});

  EXPECT_EQ(read_bytes(file), "new\nlast");
#ifndef _WIN32  // Windows keeps only a read-only bit, which refuses the replacement
  EXPECT_EQ(fs::status(file).permissions(), perms);
#endif
  // A default-constructed iterator marks the end. The order of entries is unspecified, which does
  // not matter while just one is expected.
  std::vector<fs::path> entries(fs::directory_iterator(dir.path()), fs::directory_iterator());
  EXPECT_EQ(entries, std::vector<fs::path>{file});
}

TEST(TextLines, ReplacementThroughALinkRewritesTheLinkedFile) {
#ifdef _WIN32
  // The skip returns from the test, so the rest is compiled on Windows but does not run.
  GTEST_SKIP() << "symbolic links need a privilege on Windows";
#endif
  const ScratchDir dir;
  fs::create_directory(dir / "real");
  const auto real = dir / "real" / "scripts.js";
  const auto link = dir / "scripts.js";
  write_bytes(real, "old\n");
  fs::create_symlink(real, link);

  write_lines(link, {"new\n"});

  // Renaming a new file onto the link's own path would turn the link into a regular file and leave
  // the real one old; these two checks catch both.
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(read_bytes(real), "new\n");
}

TEST(TextLines, FailedReplacementLeavesTheFileAsItWas) {
  const ScratchDir dir;
  // The longest name a file may have: the new file beside it cannot be named.
  const auto file = dir / std::string(255, 'f');
  write_bytes(file, "old\r\n");

  // Filesystem errors derive from std::system_error, so either kind satisfies this.
  EXPECT_THROW(write_lines(file, {"new\n"}), std::system_error);

  EXPECT_EQ(read_bytes(file), "old\r\n");
  std::vector<fs::path> entries(fs::directory_iterator(dir.path()), fs::directory_iterator());
  EXPECT_EQ(entries, std::vector<fs::path>{file});
}

// The new file's name is made from the target's name in the platform's own
// form, so that a name that the ANSI code page of Windows cannot show keeps
// every character; only that name's own new files are taken for leftovers.
TEST(TextLines, NewFileNamesKeepEveryCharacterOfTheTarget) {
  const ScratchDir dir;
  const fs::path target = dir / u8"página Ω.html";
  const fs::path beside = new_file_beside(target, 0x0badf00d);
  // The number is written as eight lower-case hex digits with its leading zero kept, between the
  // target's full name and the ending.
  EXPECT_EQ(beside, dir / u8".página Ω.html.orvanta-0badf00d.tmp");
  EXPECT_EQ(new_file_beside("index.html", 0x0badf00d),
            fs::path(new_file_name("index.html", 0x0badf00d)));

  struct Case {
    const char* name;
    fs::path entry;
    fs::path target;
    bool is_new;
  };
  // An entry counts only if the target's name, the digits' case and the ending all match. Both
  // sides are bare names without a folder.
  const Case cases[] = {
      {"ASCII", ".index.html.orvanta-0badf00d.tmp", "index.html", true},
      {"outside ASCII", beside.filename(), target.filename(), true},
      {"another target's", beside.filename(), u8"página Ω.js", false},
      {"the target itself", target.filename(), target.filename(), false},
      {"capital digits", ".index.html.orvanta-0BADF00D.tmp", "index.html", false},
      {"another ending", ".index.html.orvanta-0badf00d.txt", "index.html", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(is_new_file_of(c.entry, c.target), c.is_new);
  }
}

// Through a folder and a file named outside ASCII, the replacement writes the
// file itself and leaves nothing beside it.
TEST(TextLines, ReplacementOfAFileNamedOutsideAscii) {
  const ScratchDir dir;
  fs::create_directory(dir / u8"José Ω");
  const fs::path file = dir / u8"José Ω" / u8"página Ω.html";
  write_bytes(file, "old\n");

  write_lines(file, {"new\n"});

  EXPECT_EQ(read_bytes(file), "new\n");
  // The inner folder is listed, since new files are made beside the target. A garbled name would
  // show up here as a second entry.
  std::vector<fs::path> entries(fs::directory_iterator(file.parent_path()),
                                fs::directory_iterator());
  EXPECT_EQ(entries, std::vector<fs::path>{file});
}

TEST(TextLines, MissingFileThrowsNamingIt) {
  const ScratchDir dir;
  const auto file = dir / "missing.js";
  // The exception is caught by hand because both its code and its message are checked.
  try {
    read_lines(file);
    FAIL() << "no exception";
  } catch (const std::system_error& error) {
    // Comparing with std::errc goes through the portable error condition, so the system's own code
    // for a missing file matches on each platform.
    EXPECT_EQ(error.code(), std::errc::no_such_file_or_directory);
    EXPECT_NE(std::string(error.what()).find(file.string()), std::string::npos) << error.what();
  }
}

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
    // With LF as the wanted break the text must come back unchanged.
    EXPECT_EQ(with_line_breaks(c.lf_text, "\n"), c.lf_text);
  }
}

}  // namespace
}  // namespace orvanta::registration
