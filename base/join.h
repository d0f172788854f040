// Joining texts with a separator, and taking a text apart at one: "0.1,
// 100.0" from the amounts 0.1 and 100, "a/b" from {"a", "b"}.
//
// The one join of the command, the embedded host and the registration tool.
// It appends each part whole into one string (reserved to the result's size
// when the parts are texts) instead of concatenating temporaries.

#ifndef ORVANTA_BASE_JOIN_H_
#define ORVANTA_BASE_JOIN_H_

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace orvanta::base {

// The text of every element of `values`, in order, `separator` between two;
// "" for no elements. `text_of` maps an element to something that appends
// to a std::string (a string, a string_view or a C string).
template <class Range, class TextOf>
std::string join(const Range& values, std::string_view separator, TextOf&& text_of) {
  std::string joined;
  bool first = true;
  for (const auto& value : values) {
    if (!first) joined.append(separator);
    first = false;
    joined.append(text_of(value));
  }
  return joined;
}

// The elements themselves are texts (anything that converts to
// std::string_view); `values` is walked twice.
template <class Range>
std::string join(const Range& values, std::string_view separator = {}) {
  std::size_t size = 0;
  for (const auto& value : values) size += std::string_view(value).size() + separator.size();
  std::string joined;
  joined.reserve(size);
  bool first = true;
  for (const auto& value : values) {
    if (!first) joined.append(separator);
    first = false;
    joined.append(std::string_view(value));
  }
  return joined;
}

inline std::string join(std::initializer_list<std::string_view> values,
                        std::string_view separator = {}) {
  return join<std::initializer_list<std::string_view>>(values, separator);
}

// The pieces of `text` between its separators, so that
// join(split_at(text, c), std::string_view(&c, 1)) == text: one more piece
// than separators, empty ones included. The pieces view `text`.
inline std::vector<std::string_view> split_at(std::string_view text, char separator) {
  std::vector<std::string_view> pieces;
  for (;;) {
    const std::size_t end = text.find(separator);
    pieces.push_back(text.substr(0, end));
    if (end == std::string_view::npos) return pieces;
    text.remove_prefix(end + 1);
  }
}

}  // namespace orvanta::base

#endif  // ORVANTA_BASE_JOIN_H_
