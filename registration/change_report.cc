#include "registration/change_report.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "registration/text_lines.h"

namespace orvanta::registration {

void tell_change(const std::vector<std::string>& before, const std::vector<std::string>& after,
                 std::vector<std::size_t>& origin, std::ostream& out) {
  std::size_t start = 0;
  while (start < before.size() && start < after.size() && before[start] == after[start]) ++start;
  std::size_t end = 0;
  while (end < before.size() - start && end < after.size() - start &&
         before[before.size() - 1 - end] == after[after.size() - 1 - end]) {
    ++end;
  }
  const std::size_t removed = before.size() - start - end;
  const std::size_t inserted = after.size() - start - end;
  const auto lines = [](std::size_t n) {
    return std::to_string(n) + (n == 1 ? " line" : " lines");
  };
  // The number in the read file of the nearest line at or before `at` that
  // the file held when it was read; 0 when there is none.
  const auto read_line_before = [&](std::size_t at) {
    for (std::size_t k = at; k > 0; --k) {
      if (origin[k - 1] != 0) return origin[k - 1];
    }
    return std::size_t{0};
  };
  const auto show = [&](char mark, const std::string& line) {
    out << "    " << mark;
    if (!line_text(line).empty()) out << ' ' << line_text(line);
    out << '\n';
  };
  if (removed == 0) {
    const std::size_t after_line = read_line_before(start);
    out << "a run inserts " << lines(inserted)
        << (after_line == 0 ? std::string(" at the start of the file")
                            : " after line " + std::to_string(after_line))
        << ":\n";
  } else {
    out << "a run replaces " << lines(removed) << " from line "
        << std::max<std::size_t>(read_line_before(start + 1), 1) << " with " << lines(inserted)
        << ":\n";
    for (std::size_t k = start; k < start + removed; ++k) show('-', before[k]);
  }
  for (std::size_t k = start; k < start + inserted; ++k) show('+', after[k]);

  std::vector<std::size_t> moved(origin.begin(),
                                 origin.begin() + static_cast<std::ptrdiff_t>(start));
  moved.resize(start + inserted, 0);
  moved.insert(moved.end(), origin.end() - static_cast<std::ptrdiff_t>(end), origin.end());
  origin = std::move(moved);
}

}  // namespace orvanta::registration
