#include "registration/command_line.h"

#include <exception>
#include <filesystem>
#include <string>

#include "base/common_options.h"
#include "base/nearest_name.h"
#include "orvanta/version.h"
#include "registration/check_run.h"
#include "registration/file_system.h"
#include "registration/host_folder.h"
#include "registration/registration_run.h"

namespace orvanta::registration {

namespace {

constexpr std::string_view kProgram = "Add_strategy_Orvanta";

void print_usage(std::ostream& out) {
  out << "Usage: " << kProgram << " [--check | --help | --version]\n"
      << "\n"
      << "Adds the strategy \"Orvanta\" to the host application's web user interface:\n"
      << "the entry \"Orvanta\" in the strategy list of index.html, its progression\n"
      << "input \"prog\", and the script in scripts.js that shows the input and makes\n"
      << "it required while \"Orvanta\" is selected. Steps already done are skipped,\n"
      << "so running it again changes nothing.\n"
      << "\n"
      << "It edits the files in the folder named by the environment variable\n"
      << kUnpackDirVariable << " (set by the packaged host application) or, when\n"
      << "that is unset or empty, in the folder that holds this program.\n"
      << "A run exits 0 when every step succeeded or was done already, 1 when one\n"
      << "failed (a file missing or unreadable, an anchor not found).\n";
  try {
    out << "Here that is '" << path_text(base_path()) << "'.\n";
  } catch (const std::exception&) {
    // The usage is complete without it; a run would report the failure.
  }
  out << "\n"
      << "Options:\n"
      << "  --check        Tell what a run would insert or remove, and where;\n"
      << "                 change nothing\n"
      << "  -h, --help     " << kHelpOptionText << "\n"
      << "  -V, --version  " << kVersionOptionText << "\n";
}

int usage_error(std::string_view what, std::string_view argument, std::ostream& err) {
  const auto near =
      base::nearest_name(std::string(argument), {"--check", "--help", "--version", "-h", "-V"});
  err << kProgram << ": error: " << what << " '" << argument << "'";
  if (near && argument.size() > 2) {
    err << "; did you mean '" << *near << "'? See '" << kProgram << " --help'\n";
  } else {
    err << "; see '" << kProgram << " --help'\n";
  }
  return kUsageError;
}

// Runs `work` on the host's folder: status 0 when it did its work, 1 when it
// did not or the folder cannot be found.
template <typename Work>
int on_host_folder(Work work, std::ostream& err) {
  std::filesystem::path base;
  try {
    base = base_path();
  } catch (const std::exception& error) {
    err << "An error occurred: " << error.what() << '\n';
    return 1;
  }
  return work(base) ? 0 : 1;
}

}  // namespace

std::string_view tool_version() { return kVersion; }

int tool_main(std::span<const std::string_view> arguments, std::ostream& out, std::ostream& err) {
  if (arguments.size() > 1) return usage_error("one option at a time, not also", arguments[1], err);
  if (arguments.empty()) {
    return on_host_folder(
        [&](const std::filesystem::path& base) { return registration_run(base, out); }, err);
  }
  const std::string_view option = arguments.front();
  if (option == "--check") {
    return on_host_folder(
        [&](const std::filesystem::path& base) {
          check_run(base, out);
          return true;
        },
        err);
  }
  if (option == "-h" || option == "--help") {
    print_usage(out);
    return 0;
  }
  if (option == "-V" || option == "--version") {
    out << kProgram << ' ' << tool_version() << '\n';
    return 0;
  }
  // An option of the tool given a value: none of them takes one.
  const std::size_t equals = option.find('=');
  if (equals != std::string_view::npos) {
    const std::string_view name = option.substr(0, equals);
    for (const std::string_view known : {"--check", "--help", "--version", "-h", "-V"}) {
      if (name != known) continue;
      const std::string_view value = option.substr(equals + 1);
      err << kProgram << ": error: " << name << " takes no value, not "
          << (value.empty() ? std::string("an empty one") : "'" + std::string(value) + "'")
          << "; see '" << kProgram << " --help'\n";
      return kUsageError;
    }
  }
  return usage_error("unknown argument", option, err);
}

}  // namespace orvanta::registration
