// Line-anchored code insertion: put a prepared fragment after the first line
// of a file that holds an anchor text.
//
// Each operation reads the file (see text_lines.h), finds the first line in
// which `target_line` occurs as a part (exact, case-sensitive; the line's
// line break is part of the searched text, so an empty anchor matches the
// first line), builds the new content in one pass and writes it back. Every
// line of the file keeps its own line break (LF or CR LF), and the lines of
// the fragment take the file's (line_break_of in text_lines.h). Around the
// first matching line L followed by lines A, B, C, D:
//
//   add_code_after_line         L without its line break, fragment, A, B, C, D
//   add_code_after_two_lines    L, A, fragment, A, B, C, D
//   add_code_after_three_lines  L, A, B, C, fragment, A, B, C, D
//
// The lines copied before the fragment also stay in their own place, which is
// what closes a fragment that is left open. When L is the last line, nothing
// is copied and the fragment follows L directly (add_code_after_line keeps a
// last line without a line break as it is). `code_to_add` is written
// unchanged but for its line breaks, and must carry every line break it
// needs.
//
// The operations never throw. Their outcome is one line on `out`, or none:
//   - success: nothing;
//   - no matching line (an empty file included): "Target line '<target_line>'
//     not found in file. Code not added.", the file untouched byte for byte;
//   - any failure (the file missing or unreadable, fewer than three lines
//     after L for add_code_after_three_lines, the write refused):
//     "An error occurred: <description>", the file untouched.
// They keep no state: a second call inserts the fragment again.
//
// Each operation can be given the FileSystem through which it reads and
// writes; without one it uses the real one. The file is named by a path,
// which reaches the file system unchanged (see file_system.h). insert_code
// is the edit itself, on lines in memory, for callers that read and write
// the file themselves.

#ifndef ORVANTA_REGISTRATION_CODE_INSERTION_H_
#define ORVANTA_REGISTRATION_CODE_INSERTION_H_

#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "registration/file_system.h"

namespace orvanta::registration {

void add_code_after_line(const std::filesystem::path& file_path, const std::string& code_to_add,
                         const std::string& target_line, std::ostream& out = std::cout);

void add_code_after_two_lines(const std::filesystem::path& file_path,
                              const std::string& code_to_add, const std::string& target_line,
                              std::ostream& out = std::cout);

void add_code_after_three_lines(const std::filesystem::path& file_path,
                                const std::string& code_to_add, const std::string& target_line,
                                std::ostream& out = std::cout);

// Where the fragment goes, as the table above tells.
enum class Placement { kAfterLine, kAfterTwoLines, kAfterThreeLines };

void add_code_after_anchor(FileSystem& files, Placement placement,
                           const std::filesystem::path& file_path, const std::string& code_to_add,
                           const std::string& target_line, std::ostream& out);

// How the fragment's lines are indented.
enum class Indentation {
  // As `code_to_add` holds them: what the three operations above insert.
  kAsGiven,
  // Like the line that the fragment follows (see indented_like): the anchor
  // line, or the last line copied after it.
  kLikeTheLineBefore,
};

// Where a fragment goes in `lines`.
struct Insertion {
  std::size_t anchor;   // the first line that holds the anchor
  std::size_t follows;  // the line that the fragment follows: the anchor or the last copy
};

// The insertion that `placement` makes for `target_line` in `lines`, or
// nullopt when no line holds it. Throws std::out_of_range when
// kAfterThreeLines finds one or two lines after the anchor.
std::optional<Insertion> find_insertion(const std::vector<std::string>& lines, Placement placement,
                                        const std::string& target_line);

// `code_to_add` fitted under `line`. On every line that the fragment begins
// after one of its own line breaks and that is not empty, the blanks that all
// those lines begin with are replaced by those that `line` begins with
// (spaces and tabs, as they are), so the fragment keeps its own shape and
// stands where `line` stands. Blanks before a line break are dropped. The
// text before the fragment's first line break, which continues the line it
// is put after, is kept as it is.
std::string indented_like(std::string_view code_to_add, std::string_view line);

// Puts the fragment into `lines` (as read by read_lines) and returns true.
// When no line holds `target_line`, prints the not-found line on `out`,
// leaves `lines` as they are and returns false. Throws std::out_of_range, with
// `lines` as they were, when kAfterThreeLines finds one or two lines after
// the anchor.
bool insert_code(std::vector<std::string>& lines, Placement placement,
                 const std::string& code_to_add, const std::string& target_line, std::ostream& out,
                 Indentation indentation = Indentation::kAsGiven);

}  // namespace orvanta::registration

#endif  // ORVANTA_REGISTRATION_CODE_INSERTION_H_
