// Whole text files as sequences of lines, the way the registration tool
// reads and rewrites the host's web files.
//
// Reading: the file's bytes are taken in the platform's default encoding
// (passed through unchanged) and split into lines. A CR LF pair, a lone CR
// and a lone LF each end a line and each comes back as one LF, so callers
// see LF only. Every line keeps its LF; only the last may lack one. An empty
// file gives no lines.
//
// Writing: the lines are joined with nothing added, and every LF becomes
// kLineBreak, the platform's line break. The text goes to a new file beside
// the target, which then replaces the target in one rename, so an
// interrupted write never leaves a half-written host file behind. The
// replacement keeps the target's permission bits (and, where the platform
// allows it, its owner). A target that is a symbolic link is followed: the
// file it points to is replaced and the link stays.
//
// Failures are exceptions (std::system_error or
// std::filesystem::filesystem_error) whose message names the file. A failed
// write leaves the target as it was and removes the new file.

#ifndef ORVANTA_REGISTRATION_TEXT_LINES_H_
#define ORVANTA_REGISTRATION_TEXT_LINES_H_

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace orvanta::registration {

// The one place that decides the written line break.
#ifdef _WIN32
inline constexpr std::string_view kLineBreak = "\r\n";
#else
inline constexpr std::string_view kLineBreak = "\n";
#endif

// Splits text into lines as told above.
std::vector<std::string> split_lines(std::string_view text);

// Reads the whole file and splits it into lines.
std::vector<std::string> read_lines(const std::filesystem::path& file);

// Replaces the file's content with the lines, LF written as kLineBreak.
// REQUIRES: `file` exists (its permissions are copied).
void write_lines(const std::filesystem::path& file, const std::vector<std::string>& lines);

}  // namespace orvanta::registration

#endif  // ORVANTA_REGISTRATION_TEXT_LINES_H_
