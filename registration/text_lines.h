// Whole text files as sequences of lines, the way the registration tool
// reads and rewrites the host's web files.
//
// Reading: the file's bytes are taken in the platform's default encoding
// (passed through unchanged) and split into lines at each LF. Every line
// keeps its line break as the file has it, LF or CR LF; a CR that no LF
// follows is part of its line, not a line break. Only the last line may
// lack a line break. An empty file gives no lines.
//
// Writing: the lines are joined with nothing added, so every line keeps its
// own line break and a file keeps its own: an edit makes its new lines with
// the file's line break (line_break_of). The text goes to a new file beside
// the target (named as new_file_name tells), which then replaces the target
// in one rename, so an interrupted write never leaves a half-written host
// file behind. The replacement keeps the target's permission bits (and, where
// the platform allows it, its owner). A target that is a symbolic link is
// followed: the file it points to is written and the link stays. When that
// file stands in the link's own folder it is replaced from beside it as
// above; when it stands in another folder, nothing is created or removed
// there: the file is emptied and written in place, and the write says so.
// Where the folder refuses the new file (no permission, a read-only file
// system), the target itself is emptied and written instead, and the write
// says so. Only a regular file is written (see file_system.h).
//
// Failures are exceptions (std::system_error or
// std::filesystem::filesystem_error) whose message names the file. A failed
// write by replacement leaves the target as it was and removes the new file.

#ifndef ORVANTA_REGISTRATION_TEXT_LINES_H_
#define ORVANTA_REGISTRATION_TEXT_LINES_H_

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "registration/file_system.h"

namespace orvanta::registration {

// The line break of lines made for a file that has none of its own.
#ifdef _WIN32
inline constexpr std::string_view kLineBreak = "\r\n";
#else
inline constexpr std::string_view kLineBreak = "\n";
#endif

// `lf_text` with every LF replaced by `line_break`.
std::string with_line_breaks(std::string_view lf_text, std::string_view line_break);

// `text` with every line break, LF or CR LF, written as `line_break`; a CR
// that no LF follows stays as it is.
std::string fitted_line_breaks(std::string_view text, std::string_view line_break);

// Splits text into lines as told above.
std::vector<std::string> split_lines(std::string_view text);

// `line` without its line break (LF or CR LF).
std::string_view line_text(std::string_view line);

// A file's line break: that of its first line that has one, or kLineBreak
// when no line has one.
std::string_view line_break_of(const std::vector<std::string>& lines);

// Reads the whole file and splits it into lines.
std::vector<std::string> read_lines(FileSystem& files, const std::filesystem::path& file);
std::vector<std::string> read_lines(const std::filesystem::path& file);

// How write_lines wrote the file.
enum class Written {
  kReplaced,     // by a new file beside it
  kInPlace,      // in place: its folder takes no new file
  kThroughLink,  // in place: it is a link to a file in another folder
};

// Replaces the file's content with the lines, as they are.
// REQUIRES: `file` exists (its permissions are copied).
Written write_lines(FileSystem& files, const std::filesystem::path& file,
                    const std::vector<std::string>& lines);
Written write_lines(const std::filesystem::path& file, const std::vector<std::string>& lines);

// The name of a new file that is to replace the file named `target_name`:
// ".<target_name>.orvanta-<8 hex digits of unique>.tmp".
std::string new_file_name(std::string_view target_name, std::uint32_t unique);

// The new file of that name beside `target`, made from the platform's own
// form of the target's name (wide on Windows), so that it keeps every
// character of it.
std::filesystem::path new_file_beside(const std::filesystem::path& target, std::uint32_t unique);

// Whether `entry_name` is a name that new_file_name gives for `target_name`:
// what a writer that was killed before its rename leaves beside the target.
// Both are file names in the platform's own form.
bool is_new_file_of(const std::filesystem::path& entry_name,
                    const std::filesystem::path& target_name);

}  // namespace orvanta::registration

#endif  // ORVANTA_REGISTRATION_TEXT_LINES_H_
