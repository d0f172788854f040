// Joining texts: the one way the registration tool puts a sequence of texts
// together, with a separator between them.
//
// It appends each part whole (the size of the result is reserved when the
// parts can be walked twice), rather than growing the text one character at
// a time.

#ifndef ORVANTA_REGISTRATION_JOIN_H_
#define ORVANTA_REGISTRATION_JOIN_H_

#include <initializer_list>
#include <ranges>
#include <string>
#include <string_view>
#include <type_traits>

namespace orvanta::registration {

// The parts in order, `separator` between each two of them; "" for no parts.
// A part is anything that converts to a std::string_view (a temporary
// std::string included: it lives while it is appended).
template <std::ranges::input_range Parts>
std::string join(Parts&& parts, std::string_view separator = {}) {
  std::string text;
  if constexpr (std::ranges::forward_range<Parts> &&
                std::is_lvalue_reference_v<std::ranges::range_reference_t<Parts>>) {
    std::size_t size = 0;
    for (const auto& part : parts) size += std::string_view(part).size() + separator.size();
    text.reserve(size);
  }
  bool first = true;
  for (auto&& part : parts) {
    if (!first) text.append(separator);
    text.append(std::string_view(part));
    first = false;
  }
  return text;
}

inline std::string join(std::initializer_list<std::string_view> parts,
                        std::string_view separator = {}) {
  return join(std::ranges::subrange(parts.begin(), parts.end()), separator);
}

}  // namespace orvanta::registration

#endif  // ORVANTA_REGISTRATION_JOIN_H_
