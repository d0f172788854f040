/*
 * Drops marked blocks from a file by keeping a running balance of opening and closing texts. The
 * public functions differ only in the pair of texts that they hand to delete_blocks, which reads
 * all lines, collects those outside blocks and writes them back.
 */
#include "registration/block_removal.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "registration/text_lines.h"

namespace orvanta::registration {

namespace {

// Non-overlapping occurrences, left to right. REQUIRES: `text` is not empty.
std::int64_t count_occurrences(std::string_view line, std::string_view text) {
  std::int64_t count = 0;
  // The search goes on behind the whole match. An empty text would be found at the same place
  // forever, hence the precondition.
  for (auto at = line.find(text); at != std::string_view::npos;
       at = line.find(text, at + text.size())) {
    ++count;
  }
  return count;
}

void delete_blocks(FileSystem& files, const std::filesystem::path& file_path,
                   const std::vector<std::string>& start_markers, std::string_view opening,
                   std::string_view closing) {
  const std::vector<std::string> lines = read_lines(files, file_path);
  std::vector<std::string> new_lines;
  bool in_block = false;
  std::int64_t open_count = 0;  // may fall below 0 on a line with surplus closings
  for (const auto& line : lines) {
    const bool starts = std::any_of(
        start_markers.begin(), start_markers.end(),
        [&](const std::string& marker) { return line.find(marker) != std::string::npos; });
    // Tested before counting, so that the marker line's own openings and closings belong to the
    // new count.
    if (starts) {
      in_block = true;
      open_count = 0;
    }
    if (in_block) {
      open_count += count_occurrences(line, opening) - count_occurrences(line, closing);
      // With braces, the lines "f() {", "if (a) {", "}", "}" give 1, 2, 1, 0, and the fourth is
      // still dropped, because the flag changes only after the branch was chosen. A marker line
      // without an opening gives 0 and is a block of one line.
      if (open_count <= 0) in_block = false;
    } else {
      new_lines.push_back(line);
    }
  }
  write_lines(files, file_path, new_lines);
}

}  // namespace

void delete_blocks_from_html_file(FileSystem& files, const std::filesystem::path& file_path,
                                  const std::vector<std::string>& start_markers) {
  // The opening text stops before the tag's end, so that a div with attributes counts too.
  delete_blocks(files, file_path, start_markers, "<div", "</div>");
}

void delete_blocks_from_js_file(FileSystem& files, const std::filesystem::path& file_path,
                                const std::vector<std::string>& start_markers) {
  delete_blocks(files, file_path, start_markers, "{", "}");
}

void delete_blocks_from_html_file(const std::filesystem::path& file_path,
                                  const std::vector<std::string>& start_markers) {
  delete_blocks_from_html_file(real_file_system(), file_path, start_markers);
}

void delete_blocks_from_js_file(const std::filesystem::path& file_path,
                                const std::vector<std::string>& start_markers) {
  delete_blocks_from_js_file(real_file_system(), file_path, start_markers);
}

}  // namespace orvanta::registration
