/*
 * Writes doubles by two routes: amount_text rearranges the shortest digits from to_chars, while
 * fixed_text leaves the rounding to printf and grouped_text puts commas into its result.
 */
#include "base/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string_view>

namespace orvanta::base {

std::string amount_text(double value) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  // The shortest digits that read back, in exponent form: d.ddde+XX.
  char buffer[32];
  const auto end =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific).ptr;
  const std::string_view scientific(buffer, static_cast<std::size_t>(end - buffer));
  const std::size_t e = scientific.find('e');
  int exponent = 0;
  // from_chars takes a minus but no plus, so a plus is skipped: "e+05" gives 5, "e-03" gives -3.
  std::from_chars(scientific.data() + e + 1 + (scientific[e + 1] == '+'), end, exponent);
  if (exponent < -4 || exponent >= 16) return std::string(scientific);

  std::string text;
  std::string_view mantissa = scientific.substr(0, e);
  if (mantissa.front() == '-') {
    text += '-';
    mantissa.remove_prefix(1);
  }
  std::string digits;
  for (const char c : mantissa) {
    if (c != '.') digits += c;
  }
  // 0.00123 arrives as 1.23e-03: two zeros, then the digits 123.
  if (exponent < 0)
    return text + "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
  const auto whole = static_cast<std::size_t>(exponent) + 1;
  // 100000 arrives as 1e+05: one digit for six whole places, so five zeros follow.
  if (digits.size() <= whole) return text + digits + std::string(whole - digits.size(), '0') + ".0";
  return text + digits.substr(0, whole) + "." + digits.substr(whole);
}

std::string fixed_text(double value, int decimals) {
  // printf would take a negative precision as none given and write six decimals.
  if (decimals < 0) throw std::invalid_argument("a count of decimals below zero");
  // The first call only measures, as 1e300 needs 301 digits; the extra char holds the terminating
  // null, dropped below.
  const int length = std::snprintf(nullptr, 0, "%.*f", decimals, value);
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  std::snprintf(text.data(), text.size(), "%.*f", decimals, value);
  text.pop_back();
  return text;
}

std::string grouped_text(double value, int decimals) {
  std::string text = fixed_text(value, decimals);
  const std::size_t first = text.front() == '-' ? 1 : 0;
  std::size_t end = first;
  while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
  // Works from the right, so that the places still to come do not shift: in -12345.50 `end` is 6,
  // a comma goes in at 3, and the loop stops. For inf `end` equals `first`, so nothing is added.
  for (std::size_t at = end; at > first + 3; at -= 3) text.insert(at - 3, 1, ',');
  return text;
}

}  // namespace orvanta::base
