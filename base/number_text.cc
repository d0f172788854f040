#include "base/number_text.h"

#include <charconv>
#include <cstdio>
#include <stdexcept>

namespace orvanta::base {

std::string amount_text(double value) {
  char buffer[64];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  std::string text(buffer, end);
  if (text.find_first_of(".eni") == std::string::npos) text += ".0";
  return text;
}

std::string fixed_text(double value, int decimals) {
  if (decimals < 0) throw std::invalid_argument("a count of decimals below zero");
  const int length = std::snprintf(nullptr, 0, "%.*f", decimals, value);
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  std::snprintf(text.data(), text.size(), "%.*f", decimals, value);
  text.pop_back();
  return text;
}

}  // namespace orvanta::base
