// The registration tool's five operations on any file content with any
// anchor, fragment or markers, on a file system in memory that may fail any
// one operation.
//
// Input: one byte that picks the operation, one byte that picks the failing
// file-system operation (0: none), then fields separated by NUL bytes: the
// file's content, then the anchor and the fragment (insertions) or the
// markers (removals).
//
// Insertions must give exactly what the placement table promises (each line
// with its own line break, the fragment's in the file's form), the
// not-found line with the file untouched, or an error line with the file
// untouched. Removals must keep a subsequence of the lines with no marker
// left, so that removing again changes nothing. Under a failure a file is
// always its old bytes or its new ones, and no new file stays beside it.

#include <cstdint>
#include <cstdlib>
#include <exception>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "base/join.h"
#include "fuzz/registration_memory_file_system.h"
#include "registration/block_removal.h"
#include "registration/code_insertion.h"
#include "registration/text_lines.h"

namespace {

using namespace orvanta::registration;

const std::string kFile = "/host/page";

void check(bool condition) {
  if (!condition) std::abort();
}

std::vector<std::string> fields(std::string_view data) {
  std::vector<std::string> parts;
  for (;;) {
    const auto end = data.find('\0');
    parts.emplace_back(data.substr(0, end));
    if (end == std::string_view::npos) return parts;
    data.remove_prefix(end + 1);
  }
}

// The bytes of the lines: each keeps its own line break.
std::string bytes_of(const std::vector<std::string>& lines) { return orvanta::base::join(lines); }

bool starts_with(const std::string& text, std::string_view start) {
  return text.compare(0, start.size(), start) == 0;
}

// Nothing but the file itself is left in its folder.
void check_alone(const MemoryFileSystem& files) {
  check(files.files.size() == 1 && files.files.count(kFile) == 1);
}

void fuzz_insertion(Placement placement, std::size_t fail_at, const std::string& content,
                    const std::string& target, const std::string& code) {
  const std::vector<std::string> lines = split_lines(content);
  const std::size_t n = lines.size();
  std::size_t i = 0;
  while (i < n && lines[i].find(target) == std::string::npos) ++i;

  // What the placement table promises; empty `message` means success.
  std::string message;
  std::vector<std::string> expected;
  if (i == n) {
    message = "Target line '" + target + "' not found in file. Code not added.\n";
  } else if (placement == Placement::kAfterThreeLines && i + 1 < n && i + 3 >= n) {
    message = "An error occurred: line index out of range";
  } else {
    expected.assign(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(i + 1));
    std::size_t copied = 0;
    if (placement == Placement::kAfterLine) {
      expected.back() = std::string(line_text(expected.back()));
    } else if (i + 1 < n) {
      copied = placement == Placement::kAfterTwoLines ? 1 : 3;
    }
    for (std::size_t k = 1; k <= copied; ++k) expected.push_back(lines[i + k]);
    // The fragment's line breaks are the file's.
    expected.push_back(fitted_line_breaks(code, line_break_of(lines)));
    expected.insert(expected.end(), lines.begin() + static_cast<std::ptrdiff_t>(i + 1),
                    lines.end());
  }

  MemoryFileSystem files;
  files.files[kFile] = content;
  files.fail_at = fail_at;
  std::ostringstream out;
  add_code_after_anchor(files, placement, kFile, code, target, out);

  const std::string& now = files.files.at(kFile);
  if (files.failed()) {
    check(starts_with(out.str(), "An error occurred: ") || !message.empty());
    check(now == content || (message.empty() && now == bytes_of(expected)));
    check_alone(files);
  } else if (message.empty()) {
    check(out.str().empty());
    check(now == bytes_of(expected));
    check_alone(files);
  } else {
    // The not-found line in full; the error line by its start.
    check(starts_with(out.str(), message) &&
          (message.back() != '\n' || out.str().size() == message.size()));
    check(now == content);
    check_alone(files);
  }
}

void fuzz_removal(bool html, std::size_t fail_at, const std::string& content,
                  const std::vector<std::string>& markers) {
  const auto remove = [&](MemoryFileSystem& files) {
    if (html) {
      delete_blocks_from_html_file(files, kFile, markers);
    } else {
      delete_blocks_from_js_file(files, kFile, markers);
    }
  };
  MemoryFileSystem files;
  files.files[kFile] = content;
  remove(files);
  const std::string removed = files.files.at(kFile);
  check_alone(files);

  // The lines kept: in order, all from the file, none with a marker.
  const std::vector<std::string> before = split_lines(content);
  const std::vector<std::string> after = split_lines(removed);
  std::size_t at = 0;
  for (const auto& line : after) {
    while (at < before.size() && before[at] != line) ++at;
    check(at < before.size());
    ++at;
    for (const auto& marker : markers) check(line.find(marker) == std::string::npos);
  }
  if (markers.empty()) check(after == before);

  remove(files);
  check(files.files.at(kFile) == removed);

  if (fail_at == 0) return;
  MemoryFileSystem faulty;
  faulty.files[kFile] = content;
  faulty.fail_at = fail_at;
  try {
    remove(faulty);
  } catch (const std::exception&) {
    check(faulty.failed());
  }
  const std::string& now = faulty.files.at(kFile);
  check(now == content || now == removed);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return -1;
  const unsigned operation = data[0] % 5;
  const std::size_t fail_at = data[1] % 16;
  std::vector<std::string> parts =
      fields(std::string_view(reinterpret_cast<const char*>(data) + 2, size - 2));
  const std::string content = parts.front();
  parts.erase(parts.begin());

  if (operation < 3) {
    parts.resize(2);
    const Placement placement = operation == 0   ? Placement::kAfterLine
                                : operation == 1 ? Placement::kAfterTwoLines
                                                 : Placement::kAfterThreeLines;
    fuzz_insertion(placement, fail_at, content, parts[0], parts[1]);
  } else {
    fuzz_removal(operation == 3, fail_at, content, parts);
  }
  return 0;
}
