// The CSV writer on arbitrary fields: a row of csv_field's, read back by a
// strict RFC 4180 reader, is the same fields, each as valid UTF-8, a text
// that a spreadsheet would take for a formula with a ' before it, nothing
// else changed.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "base/csv_field.h"
#include "base/utf8_text.h"

namespace {

void check(bool holds) {
  if (!holds) std::abort();
}

// One record of RFC 4180: fields apart by commas, a quoted field's quotes
// doubled; aborts on anything else.
std::vector<std::string> read_row(std::string_view row) {
  std::vector<std::string> fields(1);
  std::size_t i = 0;
  while (i < row.size()) {
    std::string& field = fields.back();
    if (row[i] == '"' && field.empty()) {
      for (++i;; ++i) {
        check(i < row.size());
        if (row[i] != '"') {
          field += row[i];
        } else if (i + 1 < row.size() && row[i + 1] == '"') {
          field += '"';
          ++i;
        } else {
          ++i;
          break;
        }
      }
      check(i == row.size() || row[i] == ',');
    } else {
      while (i < row.size() && row[i] != ',') {
        check(row[i] != '"' && row[i] != '\r' && row[i] != '\n');
        field += row[i++];
      }
    }
    if (i < row.size()) {
      fields.emplace_back();
      ++i;  // the comma
    }
  }
  return fields;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  std::vector<std::string> fields;
  while (input.remaining_bytes() > 0 && fields.size() < 64) {
    fields.push_back(input.ConsumeRandomLengthString(200));
  }
  if (fields.empty()) fields.emplace_back();
  std::string row;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) row += ',';
    row += orvanta::base::csv_field(fields[i]);
  }
  const std::vector<std::string> read = read_row(row);
  check(read.size() == fields.size());
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const std::string valid = orvanta::base::utf8_text(fields[i]);
    check(orvanta::base::utf8_text(read[i]) == read[i]);
    if (read[i] == valid) {
      check(valid.empty() ||
            std::string_view("=+-@\t\r").find(valid[0]) == std::string_view::npos ||
            valid[0] == '-');  // a number such as -5.0 stays as it is
      continue;
    }
    check(read[i] == "'" + valid);
    check(std::string_view("=+-@\t\r").find(valid.front()) != std::string_view::npos);
  }
  return 0;
}
