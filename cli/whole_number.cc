/*
 * Builds validators that judge an option's raw text: an empty result accepts it, other text is the
 * refusal shown.
 */
#include "cli/whole_number.h"

#include <charconv>
#include <limits>
#include <string>

namespace orvanta::cli {

CLI::Validator whole_number(std::uint64_t least, std::uint64_t most) {
  const std::string wanted =
      "must be a whole number from " + std::to_string(least) + " to " + std::to_string(most);
  return CLI::Validator(
      [=](std::string& text) -> std::string {
        std::uint64_t value = 0;
        const char* end = text.data() + text.size();
        const auto [stop, error] = std::from_chars(text.data(), end, value);
        // from_chars stops at the first character that is no digit, so "12x" reads 12 but leaves
        // stop short of end and is refused, as are signs and leading spaces.
        if (text.empty() || error != std::errc() || stop != end || value < least || value > most) {
          return wanted;
        }
        return {};
      },
      "");
}

CLI::Validator whole_count() {
  return whole_number(0, static_cast<std::uint64_t>(std::numeric_limits<long long>::max()));
}

CLI::Validator prog_number() { return whole_number(1, kMostProg); }

}  // namespace orvanta::cli
