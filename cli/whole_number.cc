/*
 * Builds CLI11 validators that accept an option's text by returning an empty string and refuse it
 * by returning a message. The count, factor and pocket checks all rest on whole_number, which
 * parses the text and then compares it with the range.
 */
#include "cli/whole_number.h"

#include <charconv>
#include <limits>
#include <string>

namespace orvanta::cli {

std::string whole_number_wanted(std::uint64_t least, std::uint64_t most) {
  if (least == most) return std::to_string(least);
  return "a whole number from " + std::to_string(least) + " to " + std::to_string(most);
}

CLI::Validator whole_number(std::uint64_t least, std::uint64_t most) {
  const std::string wanted = "must be " + whole_number_wanted(least, most);
  return CLI::Validator(
      [=](std::string& text) -> std::string {
        std::uint64_t value = 0;
        const char* end = text.data() + text.size();
        // For an unsigned type from_chars takes no sign or leading space, so '-1' fails instead of
        // wrapping; '12x' yields 12 but leaves stop before end.
        const auto [stop, error] = std::from_chars(text.data(), end, value);
        if (text.empty() || error != std::errc() || stop != end || value < least || value > most) {
          return wanted + (text.empty() ? ", not empty" : ", not '" + text + "'");
        }
        return {};
      },
      "");
}

CLI::Validator whole_count() {
  return whole_number(0, static_cast<std::uint64_t>(std::numeric_limits<long long>::max()));
}

CLI::Validator prog_number() { return whole_number(1, kMostProg); }

CLI::Validator pocket_number() {
  CLI::Validator whole = whole_number(0, 36);
  return CLI::Validator(
      [whole](std::string& text) -> std::string {
        std::string copy = text;
        // The refusal from whole is dropped for one that speaks of pockets.
        if (whole(copy).empty()) return {};
        return "each pocket must be a whole number from 0 to 36, not " +
               (text.empty() ? std::string("empty") : "'" + text + "'");
      },
      "INT in [0 - 36]");
}

}  // namespace orvanta::cli
