/*
 * Each function lets std::to_chars write into a buffer on the stack and builds the string from the
 * characters up to the returned pointer, so the text depends on no locale and needs no terminating
 * zero.
 */
#include "strategy/rules/number_text.h"

#include <charconv>
#include <cmath>
#include <string>
#include <system_error>

namespace orvanta {

std::string shortest_text(double value) {
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  return std::string(text, end);
}

std::string plain_shortest_text(double value) {
  // Written as a negated comparison so that NaN also takes the shortest_text branch.
  if (!(std::fabs(value) < 1e15)) return shortest_text(value);
  // The longest, -2.2250738585072014e-308's: "-0.", 307 zeros, 17 digits.
  char text[400];
  const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed).ptr;
  return std::string(text, end);
}

std::string cents_text(double value) {
  char text[64];
  const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 2);
  // A value such as 1e300 needs over 300 digits and overflows the buffer, which to_chars reports
  // in ec.
  if (result.ec != std::errc()) return std::to_string(value);
  return std::string(text, result.ptr);
}

}  // namespace orvanta
