// Joining texts, and its counterpart: the one way the registration tool puts
// a sequence of texts together with a separator between them, and takes a
// text apart at a separator.
//
// join appends each part whole into a string reserved to the result's size,
// rather than growing the text one character at a time.

#ifndef ORVANTA_REGISTRATION_JOIN_H_
#define ORVANTA_REGISTRATION_JOIN_H_

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace orvanta::registration {

// The parts in order, `separator` between each two of them; "" for no parts.
// `Parts` is a container of texts (anything that converts to
// std::string_view), walked twice.
template <typename Parts>
std::string join(const Parts& parts, std::string_view separator = {}) {
  std::size_t size = 0;
  for (const auto& part : parts) size += std::string_view(part).size() + separator.size();
  std::string text;
  text.reserve(size);
  bool first = true;
  for (const auto& part : parts) {
    if (!first) text.append(separator);
    text.append(std::string_view(part));
    first = false;
  }
  return text;
}

inline std::string join(std::initializer_list<std::string_view> parts,
                        std::string_view separator = {}) {
  return join<std::initializer_list<std::string_view>>(parts, separator);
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

}  // namespace orvanta::registration

#endif  // ORVANTA_REGISTRATION_JOIN_H_
