/*
 * Builds the option checks and flags that subcommands attach. Both validators follow CLI11's
 * convention: an empty string accepts the value, any other is the error, and neither alters the
 * text.
 */
#include "cli/output_options.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <string_view>

namespace orvanta::cli {

CLI::Validator named_path(const std::string& what) {
  // `what` is captured by copy because the check runs at parse time, after this call has returned.
  return CLI::Validator(
      [what](std::string& text) -> std::string {
        return text.empty() ? "must name " + what + ", not empty" : std::string();
      },
      "");
}

CLI::Validator svg_file_name(const std::string& what) {
  return CLI::Validator(
      [what](std::string& text) -> std::string {
        const std::filesystem::path path(text);
        std::string kind = path.extension().string();
        if (kind.empty()) return {};
        kind.erase(0, 1);
        // Upper case lets x.Png match "PNG"; unsigned char keeps toupper defined for non-ASCII
        // bytes.
        std::transform(kind.begin(), kind.end(), kind.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        constexpr std::array<std::string_view, 11> kOtherPictures = {
            "PNG", "JPG", "JPEG", "GIF", "WEBP", "BMP", "TIF", "TIFF", "PDF", "EPS", "PS"};
        // Unlisted extensions pass, so x.svg and x.v2 are both accepted.
        if (std::find(kOtherPictures.begin(), kOtherPictures.end(), kind) == kOtherPictures.end()) {
          return {};
        }
        return "'" + text + "': " + what + " is drawn as SVG, not " + kind + "; name it '" +
               std::filesystem::path(text).replace_extension(".svg").string() + "'";
      },
      "");
}

// CLI11 writes to these members while parsing, so the object must outlive the parse.
void OutputOptions::add_to(CLI::App& command) {
  command.add_flag("--json", json,
                   "Answer with one JSON object on standard output: the answer, the inputs, the "
                   "seed and the figures behind the answer, in full precision");
  command.add_flag("--full-precision", full_precision,
                   "Print amounts and percentages in full precision instead of with two "
                   "decimals");
}

}  // namespace orvanta::cli
