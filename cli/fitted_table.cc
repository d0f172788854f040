/*
 * Lays out rows of text cells in the widest form that fits a given number of terminal columns. The
 * text method tries the side-by-side layout with ever narrower headers and gaps, and falls back to
 * wrapped records when each attempt reports that it is too wide. Widths are measured in characters
 * rather than bytes, and the same word wrapper serves both the notes and the records.
 */
#include "cli/fitted_table.h"

#include <algorithm>
#include <sstream>
#include <utility>

namespace orvanta::cli {

std::size_t columns_of(const std::string& text) {
  std::size_t columns = 0;
  for (const char byte : text) {
    // UTF-8 continuation bytes have the form 10xxxxxx, so only the first byte of a character is
    // counted: "é" is two bytes but one column.
    if ((static_cast<unsigned char>(byte) & 0xC0U) != 0x80U) ++columns;
  }
  return columns;
}

namespace {

std::string padded(const std::string& text, std::size_t width, bool right) {
  const std::size_t used = columns_of(text);
  // The subtraction is guarded because the sizes are unsigned: a text wider than its column gets
  // no padding instead of a huge count.
  const std::string room(width > used ? width - used : 0, ' ');
  return right ? room + text : text + room;
}

// A header as one line (0), two lines (1) or two lines of its short form
// (2): {top, bottom}; a header of one word has an empty top.
std::pair<std::string, std::string> header_lines(const TableColumn& column, int form) {
  const std::string& header =
      form == 2 && !column.short_header.empty() ? column.short_header : column.header;
  if (form == 0) return {"", header};
  const std::size_t space = header.rfind(' ');
  if (space == std::string::npos) return {"", header};
  return {header.substr(0, space), header.substr(space + 1)};
}

void trim_end(std::string& line) {
  while (!line.empty() && line.back() == ' ') line.pop_back();
}

}  // namespace

std::string wrap_words(const std::string& text, std::size_t start, std::size_t indent,
                       std::size_t width) {
  std::istringstream words(text);
  std::string out;
  std::string word;
  std::size_t at = start;
  bool first = true;
  while (words >> word) {
    const std::size_t length = columns_of(word);
    // The 1 is the space before the word. With width 10 and "expected" written from column 0,
    // "loss" would need 8 + 1 + 4 = 13 columns, so it starts a new line.
    if (!first && at + 1 + length > width) {
      out += '\n' + std::string(indent, ' ');
      at = indent;
      // The word is again the first on its line, so no space is put after the indent, and it is
      // written there even when it is too long.
      first = true;
    }
    if (!first) {
      out += ' ';
      ++at;
    }
    out += word;
    at += length;
    first = false;
  }
  return out;
}

void FittedTable::add_row(std::vector<std::string> cells, std::string note) {
  rows_.push_back({std::move(cells), std::move(note)});
}

bool FittedTable::side_by_side(std::size_t width, int form, std::size_t gap,
                               std::string& out) const {
  std::vector<std::size_t> widths(columns_.size(), 0);
  std::vector<std::pair<std::string, std::string>> headers;
  for (std::size_t c = 0; c < columns_.size(); ++c) {
    headers.push_back(header_lines(columns_[c], form));
    // "expected loss" needs 13 columns on one line but only 8 when split into "expected" and
    // "loss", which is what the two-line forms gain.
    widths[c] = std::max(columns_of(headers[c].first), columns_of(headers[c].second));
  }
  for (const Row& row : rows_) {
    for (std::size_t c = 0; c < row.cells.size() && c < widths.size(); ++c) {
      widths[c] = std::max(widths[c], columns_of(row.cells[c]));
    }
  }
  std::size_t total = 0;
  for (const std::size_t w : widths) total += w;
  // Gaps stand only between columns: widths of 8, 6 and 5 with a gap of 2 make 19 + 4 = 23. Notes
  // are not counted, since they wrap in the room that is left.
  total += gap * (widths.size() - 1);
  if (total > width) return false;
  const std::string space(gap, ' ');
  const auto line = [&](const auto& cell_of, std::size_t count) {
    std::string text;
    for (std::size_t c = 0; c < count; ++c) {
      if (c > 0) text += space;
      text += padded(cell_of(c), widths[c], columns_[c].right);
    }
    return text;
  };
  std::string text;
  if (form != 0) {
    std::string top = line([&](std::size_t c) { return headers[c].first; }, columns_.size());
    trim_end(top);
    text += top + '\n';
  }
  std::string bottom = line([&](std::size_t c) { return headers[c].second; }, columns_.size());
  trim_end(bottom);
  text += bottom + '\n';
  for (const Row& row : rows_) {
    // Only the row's own cells are joined, as a row with a note may leave out its last ones.
    std::string cells = line([&](std::size_t c) { return row.cells[c]; }, row.cells.size());
    if (!row.note.empty()) {
      const std::size_t start = columns_of(cells) + gap;
      // A note that would have fewer than 20 columns goes under the row.
      const std::size_t indent = width >= start + 20 ? start : 6;
      if (indent == start) {
        cells += space + wrap_words(row.note, start, indent, width);
      } else {
        trim_end(cells);
        cells += '\n' + std::string(indent, ' ') + wrap_words(row.note, indent, indent, width);
      }
    }
    trim_end(cells);
    text += cells + '\n';
  }
  out = std::move(text);
  return true;
}

std::string FittedTable::records(std::size_t width) const {
  // A cell's own spaces do not break ("75.63 %", "2 to 8"), nor the one
  // before it: they wait as a byte no text holds until the words are
  // wrapped.
  const auto unbroken = [](std::string cell) {
    // The stream that splits words does not take this byte for white space, and columns_of counts
    // it as one column, so the wrapped lines keep their length when the spaces come back.
    std::replace(cell.begin(), cell.end(), ' ', '\x01');
    return cell;
  };
  std::string text;
  for (const Row& row : rows_) {
    std::string items = row.cells.empty() ? "" : unbroken(row.cells[0]);
    for (std::size_t c = 1; c < row.cells.size(); ++c) {
      // The first cell stands without its header and opens the record, as in "3 won 75.63 %,
      // rounds 12".
      items += (c == 1 ? " " : ", ") + columns_[c].header + '\x01' + unbroken(row.cells[c]);
    }
    if (!row.note.empty()) items += ": " + row.note;
    // Narrow lines go on less far in, so that an item fits its line.
    std::string wrapped = wrap_words(items, 0, width < 40 ? 2 : 4, width);
    std::replace(wrapped.begin(), wrapped.end(), '\x01', ' ');
    text += wrapped + '\n';
  }
  return text;
}

std::string FittedTable::text(std::size_t width) const {
  std::string out;
  for (const int form : {0, 1, 2}) {
    if (side_by_side(width, form, 2, out)) return out;
  }
  // The last side-by-side attempt keeps the shortest headers and saves one column at each gap.
  if (side_by_side(width, 2, 1, out)) return out;
  return records(width);
}

}  // namespace orvanta::cli
