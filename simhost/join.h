// Joins texts with a separator: "0.1, 100.0" from the amounts 0.1 and 100.
//
// One place that builds the embedded host's lists of values (the arguments
// of a recorded call, a CSV row, the chips of a combination), appending to
// one string instead of concatenating temporaries.

#ifndef ORVANTA_SIMHOST_JOIN_H_
#define ORVANTA_SIMHOST_JOIN_H_

#include <string>
#include <string_view>

namespace orvanta::simhost {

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

// The elements themselves are texts.
template <class Range>
std::string join(const Range& values, std::string_view separator) {
  return join(
      values, separator, [](const auto& text) -> const auto& { return text; });
}

}  // namespace orvanta::simhost

#endif  // ORVANTA_SIMHOST_JOIN_H_
