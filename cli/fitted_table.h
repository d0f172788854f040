// A table of figures that fits a width of terminal columns: its columns
// side by side under headers of one line, else of two (a header broken at
// its last space), else of two with the shorter headers, else with one
// column between columns in place of two; and when even that is too wide,
// each row as a wrapped record of "header figure" items, broken between
// items or within a header. A figure is never cut: where nothing fits, a
// word stands alone on its line, longer than the width.
//
// A row may end in a note (a reason in words) in place of its last cells:
// the note is wrapped at spaces under itself.

#ifndef ORVANTA_CLI_FITTED_TABLE_H_
#define ORVANTA_CLI_FITTED_TABLE_H_

#include <cstddef>
#include <string>
#include <vector>

namespace orvanta::cli {

struct TableColumn {
  std::string header;        // e.g. "expected loss"
  std::string short_header;  // e.g. "exp. loss"; empty: the same
  bool right = true;         // figures to the right; texts (right = false) to the left
};

class FittedTable {
 public:
  explicit FittedTable(std::vector<TableColumn> columns) : columns_(std::move(columns)) {}

  // A row of a cell for every column, or of the first cells and a note.
  void add_row(std::vector<std::string> cells, std::string note = "");

  // The table in `width` columns, each line ended by '\n'.
  std::string text(std::size_t width) const;

 private:
  struct Row {
    std::vector<std::string> cells;
    std::string note;
  };

  // The lines of the side-by-side layout with these headers and gap, or
  // none when it is wider than `width`.
  bool side_by_side(std::size_t width, int headers, std::size_t gap, std::string& out) const;
  std::string records(std::size_t width) const;

  std::vector<TableColumn> columns_;
  std::vector<Row> rows_;
};

// The columns a text takes: one per character of its UTF-8.
std::size_t columns_of(const std::string& text);

// `text` broken at spaces into lines of at most `width` columns after an
// indent of `indent` spaces on every line but the first, which starts at
// column `start`; a word longer than a line stands alone on its line.
std::string wrap_words(const std::string& text, std::size_t start, std::size_t indent,
                       std::size_t width);

}  // namespace orvanta::cli

#endif  // ORVANTA_CLI_FITTED_TABLE_H_
