#include "registration/code_insertion.h"

#include <exception>
#include <stdexcept>

#include "registration/text_lines.h"

namespace orvanta::registration {

bool insert_code(std::vector<std::string>& lines, Placement placement,
                 const std::string& code_to_add, const std::string& target_line,
                 std::ostream& out) {
  const std::size_t n = lines.size();
  std::vector<std::string> new_lines;
  new_lines.reserve(n + 5);
  bool found = false;
  for (std::size_t i = 0; i < n; ++i) {
    new_lines.push_back(lines[i]);
    if (lines[i].find(target_line) == std::string::npos || found) continue;
    switch (placement) {
      case Placement::kAfterLine:
        while (!new_lines.back().empty() && new_lines.back().back() == '\n') {
          new_lines.back().pop_back();
        }
        break;
      case Placement::kAfterTwoLines:
        if (i + 1 < n) new_lines.push_back(lines[i + 1]);
        break;
      case Placement::kAfterThreeLines:
        if (i + 1 < n) {
          if (i + 3 >= n) {
            throw std::out_of_range("line index out of range: line " + std::to_string(i + 1) +
                                    " is followed by " + std::to_string(n - i - 1) +
                                    " line(s), three are needed");
          }
          new_lines.insert(new_lines.end(), lines.begin() + static_cast<std::ptrdiff_t>(i + 1),
                           lines.begin() + static_cast<std::ptrdiff_t>(i + 4));
        }
        break;
    }
    new_lines.push_back(code_to_add);
    found = true;
  }
  if (!found) {
    out << "Target line '" << target_line << "' not found in file. Code not added." << '\n';
    return false;
  }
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
