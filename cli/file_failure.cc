/*
 * Explains file errors by looking at the folder that should hold the file, and can refuse a file
 * for the same two causes before work begins. The explanation first undoes a temporary name, then
 * asks the file system, so it describes the disk at the time of asking.
 */
#include "cli/file_failure.h"

#include <system_error>

namespace orvanta::cli {

namespace fs = std::filesystem;

fs::path named_file(const fs::path& file) {
  std::string name = file.filename().string();
  const std::size_t temporary = name.rfind(".tmp-");
  // In ".x.svg.tmp-12" the marker is at 6, so the 5 characters from index 1 give "x.svg"; a marker
  // at 1 would leave an empty name.
  if (name.size() > 1 && name[0] == '.' && temporary != std::string::npos && temporary > 1) {
    name = name.substr(1, temporary - 1);
    return file.parent_path() / name;
  }
  return file;
}

std::string file_failure_reason(const std::exception& error) {
  const auto* failure = dynamic_cast<const fs::filesystem_error*>(&error);
  if (failure == nullptr) return error.what();
  const fs::path folder = named_file(failure->path1()).parent_path();
  // The overload with an error code keeps status() from throwing while another error is being
  // explained.
  std::error_code ignored;
  if (!folder.empty()) {
    const fs::file_status status = fs::status(folder, ignored);
    if (status.type() == fs::file_type::not_found) {
      return "the folder '" + folder.string() + "' does not exist";
    }
    if (fs::exists(status) && !fs::is_directory(status)) {
      return "'" + folder.string() + "' is a file, not a folder";
    }
  }
  return failure->code().message();
}

void refuse_missing_folder(const fs::path& file) {
  const fs::path folder = file.parent_path();
  if (folder.empty()) return;
  std::error_code ignored;
  const fs::file_status status = fs::status(folder, ignored);
  if (status.type() == fs::file_type::not_found) {
    throw fs::filesystem_error("cannot write the file", file,
                               std::make_error_code(std::errc::no_such_file_or_directory));
  }
  if (fs::exists(status) && !fs::is_directory(status)) {
    throw fs::filesystem_error("cannot write the file", file,
                               std::make_error_code(std::errc::not_a_directory));
  }
}

}  // namespace orvanta::cli
