// Block removal: take out of a markup or script file every block that starts
// at a line holding a marker text and runs to the line on which the block's
// own nesting closes.
//
// One pass over the lines (read and written as in text_lines.h). A line that
// holds any of `start_markers` (as a part, exact, case-sensitive) starts a
// block and sets the nesting count to 0, also inside a block. On every line of
// a block the count grows by the openings and shrinks by the closings on that
// line, counted left to right without overlap wherever they stand (inside
// words, strings and comments too); when it is 0 or less the block ends with
// that line. Lines of a block, its first and last included, are dropped; the
// others are written back, and the file is rewritten even when nothing was
// dropped. A block that never closes runs to the end of the file; an empty
// marker text matches every line.
//
//   delete_blocks_from_html_file   opening "<div", closing "</div>"
//   delete_blocks_from_js_file     opening "{",    closing "}"
//
// Unlike the insertions these catch nothing and print nothing: a missing or
// unreadable file or a refused write throws (the file stays as it was).
// Each can be given the FileSystem through which it reads and writes; without
// one it uses the real one. The file is named by a path, which reaches the
// file system unchanged (see file_system.h).

#ifndef ORVANTA_REGISTRATION_BLOCK_REMOVAL_H_
#define ORVANTA_REGISTRATION_BLOCK_REMOVAL_H_

#include <filesystem>
#include <string>
#include <vector>

#include "registration/file_system.h"

namespace orvanta::registration {

void delete_blocks_from_html_file(const std::filesystem::path& file_path,
                                  const std::vector<std::string>& start_markers);

void delete_blocks_from_js_file(const std::filesystem::path& file_path,
                                const std::vector<std::string>& start_markers);

void delete_blocks_from_html_file(FileSystem& files, const std::filesystem::path& file_path,
                                  const std::vector<std::string>& start_markers);

void delete_blocks_from_js_file(FileSystem& files, const std::filesystem::path& file_path,
                                const std::vector<std::string>& start_markers);

}  // namespace orvanta::registration

#endif  // ORVANTA_REGISTRATION_BLOCK_REMOVAL_H_
