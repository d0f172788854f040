#include "registration/code_insertion.h"

#include <algorithm>
#include <exception>
#include <stdexcept>

#include "base/join.h"
#include "registration/text_lines.h"

namespace orvanta::registration {

namespace {

constexpr std::string_view kBlanks = " \t";

std::string_view leading_blanks(std::string_view line) {
  // A line of blanks alone has no other character to stop at, so all of it is returned.
  return line.substr(0, std::min(line.find_first_not_of(kBlanks), line.size()));
}

}  // namespace

std::optional<Insertion> find_insertion(const std::vector<std::string>& lines, Placement placement,
                                        const std::string& target_line) {
  const std::size_t n = lines.size();
  std::size_t i = 0;
  while (i < n && lines[i].find(target_line) == std::string::npos) ++i;
  if (i == n) return std::nullopt;
  // The test for a last line must come before the range check below, which would otherwise throw
  // for kAfterThreeLines where there is simply nothing to copy.
  if (placement == Placement::kAfterLine || i + 1 == n) return Insertion{i, i};
  if (placement == Placement::kAfterTwoLines) return Insertion{i, i + 1};
  if (i + 3 >= n) {
    throw std::out_of_range("line index out of range: line " + std::to_string(i + 1) +
                            " is followed by " + std::to_string(n - i - 1) +
                            " line(s), three are needed");
  }
  return Insertion{i, i + 3};
}

std::string indented_like(std::string_view code_to_add, std::string_view line) {
  // The text before the first LF, then each line after one.
  std::vector<std::string_view> pieces = base::split_at(code_to_add, '\n');
  const auto ends_line = [&](std::size_t k) { return k + 1 < pieces.size(); };
  for (std::size_t k = 0; k < pieces.size(); ++k) {
    // A piece of blanks alone gives npos, and npos + 1 is 0, so it becomes empty and has no say in
    // the common blanks. The last piece has no line break behind it and keeps its blanks.
    if (ends_line(k)) pieces[k] = pieces[k].substr(0, pieces[k].find_last_not_of(kBlanks) + 1);
  }

  // Unset means that no piece has been measured yet, which differs from an empty value: that one
  // says the pieces share no blanks.
  std::optional<std::string_view> common;
  for (std::size_t k = 1; k < pieces.size(); ++k) {
    if (pieces[k].empty()) continue;
    const std::string_view own = leading_blanks(pieces[k]);
    if (!common) {
      common = own;
      continue;
    }
    std::size_t shared = 0;
    // Blanks are compared character by character, with no tab width assumed: four spaces and two
    // spaces share two, a tab and a space share none.
    while (shared < common->size() && shared < own.size() && (*common)[shared] == own[shared]) {
      ++shared;
    }
    common = common->substr(0, shared);
  }

  const std::string indentation(leading_blanks(line));
  std::vector<std::string> lines;
  lines.reserve(pieces.size());
  lines.emplace_back(pieces.front());
  for (std::size_t k = 1; k < pieces.size(); ++k) {
    // A piece that is not empty was measured above, so common is set wherever it is read here.
    // Pieces indented by 2 and 4 spaces, put under a line indented by 6, come out with 6 and 8.
    // Empty pieces get no indentation, which would only leave blanks at the line's end.
    lines.push_back(pieces[k].empty()
                        ? std::string()
                        : indentation + std::string(pieces[k].substr(common->size())));
  }
  return base::join(lines, "\n");
}

bool insert_code(std::vector<std::string>& lines, Placement placement,
                 const std::string& code_to_add, const std::string& target_line, std::ostream& out,
                 Indentation indentation) {
  const std::optional<Insertion> at = find_insertion(lines, placement, target_line);
  if (!at) {
    out << "Target line '" << target_line << "' not found in file. Code not added." << '\n';
    return false;
  }
  std::string anchor = lines[at->anchor];
  if (placement == Placement::kAfterLine) anchor = line_text(anchor);
  // The fragment's lines take the file's line break.
  std::string fragment = fitted_line_breaks(indentation == Indentation::kAsGiven
                                                ? code_to_add
                                                : indented_like(code_to_add, lines[at->follows]),
                                            line_break_of(lines));
  std::vector<std::string> new_lines;
  new_lines.reserve(lines.size() + (at->follows - at->anchor) + 2);
  new_lines.insert(new_lines.end(), lines.begin(),
                   lines.begin() + static_cast<std::ptrdiff_t>(at->anchor));
  new_lines.push_back(std::move(anchor));
  // The lines after the anchor up to the one the fragment follows, copied.
  new_lines.insert(new_lines.end(), lines.begin() + static_cast<std::ptrdiff_t>(at->anchor + 1),
                   lines.begin() + static_cast<std::ptrdiff_t>(at->follows + 1));
  new_lines.push_back(std::move(fragment));
  new_lines.insert(new_lines.end(), lines.begin() + static_cast<std::ptrdiff_t>(at->anchor + 1),
                   lines.end());
  lines = std::move(new_lines);
  return true;
}

void add_code_after_anchor(FileSystem& files, Placement placement,
                           const std::filesystem::path& file_path, const std::string& code_to_add,
                           const std::string& target_line, std::ostream& out) {
  // Every failure becomes a message: the registration run goes on with its
  // other steps whatever happens to this one.
  try {
    std::vector<std::string> lines = read_lines(files, file_path);
    // With no indentation argument the fragment goes in exactly as given.
    if (insert_code(lines, placement, code_to_add, target_line, out)) {
      write_lines(files, file_path, lines);
    }
  } catch (const std::exception& error) {
    out << "An error occurred: " << error.what() << '\n';
  }
}

void add_code_after_line(const std::filesystem::path& file_path, const std::string& code_to_add,
                         const std::string& target_line, std::ostream& out) {
  add_code_after_anchor(real_file_system(), Placement::kAfterLine, file_path, code_to_add,
                        target_line, out);
}

void add_code_after_two_lines(const std::filesystem::path& file_path,
                              const std::string& code_to_add, const std::string& target_line,
                              std::ostream& out) {
  add_code_after_anchor(real_file_system(), Placement::kAfterTwoLines, file_path, code_to_add,
                        target_line, out);
}

void add_code_after_three_lines(const std::filesystem::path& file_path,
                                const std::string& code_to_add, const std::string& target_line,
                                std::ostream& out) {
  add_code_after_anchor(real_file_system(), Placement::kAfterThreeLines, file_path, code_to_add,
                        target_line, out);
}

}  // namespace orvanta::registration
