#include "registration/run_steps.h"

#include <algorithm>
#include <exception>
#include <system_error>

#include "registration/fragments.h"
#include "registration/text_lines.h"

namespace orvanta::registration {

namespace fs = std::filesystem;

namespace {

// The fragment's first line of text without the blanks around it: what a
// file that already went through this step holds.
std::string signature(std::string_view code) {
  for (const auto& line : split_lines(code)) {
    const auto first = line.find_first_not_of(" \r\n");
    if (first == std::string::npos) continue;
    return line.substr(first, line.find_last_not_of(" \r\n") - first + 1);
  }
  return std::string(code);
}

}  // namespace

std::vector<FileSteps> host_file_steps(const fs::path& base) {
  std::vector<FileSteps> files;
  files.push_back({base / "index.html",
                   {{Placement::kAfterLine, kOrvantaEntry, kQuillmereEntry,
                     "the entry \"Orvanta\" of the strategy list"},
                    {Placement::kAfterTwoLines, kProgBlock, kEbrisaCenterInput,
                     "the hidden block \"prog_container\" with its input \"prog\""}}});
  files.push_back({base / "scripts.js",
                   {{Placement::kAfterLine, kOrvantaToggleCall, kTilloryToggleCall,
                     "the call of toggleOrvantaOptions"},
                    {Placement::kAfterThreeLines, kOrvantaToggleFunction, kEbrisaInputClear,
                     "the function toggleOrvantaOptions"}}});
  return files;
}

std::vector<fs::path> host_files_in(const fs::path& base) {
  std::vector<fs::path> host_files;
  for (const FileSteps& file : host_file_steps(base)) host_files.push_back(file.file);
  return host_files;
}

bool holds_fragment(const std::vector<std::string>& lines, std::string_view code) {
  const std::string mark = signature(code);
  for (const auto& line : lines) {
    // The mark may stand anywhere in a line, so other indentation or text around it still counts.
    if (line.find(mark) != std::string::npos) return true;
  }
  return false;
}

bool host_files_found(FileSystem& files, const fs::path& base,
                      const std::vector<fs::path>& host_files) {
  std::vector<fs::path> regular;
  try {
    regular = files.list(base);
  } catch (const std::system_error& error) {
    return error.code() != std::errc::no_such_file_or_directory;
  } catch (const std::exception&) {
    return true;
  }
  for (const auto& file : host_files) {
    if (std::find(regular.begin(), regular.end(), file.filename()) != regular.end()) return true;
    try {
      // A link resolves to its target; a name where nothing stands, to itself.
      if (files.resolve(file).file != file) return true;
    } catch (const std::exception&) {
      return true;  // a link that leads nowhere still stands there
    }
  }
  return false;
}

HostFile read_host_file(FileSystem& files, const fs::path& file) {
  try {
    return {read_lines(files, file), "", false};
  } catch (const std::system_error& error) {
    return {{}, error.what(), error.code() == std::errc::file_too_large};
  } catch (const std::exception& error) {
    return {{}, error.what(), false};
  }
}

}  // namespace orvanta::registration
