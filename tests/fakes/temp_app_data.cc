/*
 * Answers environment variables from a map, and notes file operations in a call list before the
 * wrapped system environment carries them out on the real disk. The constructor points APPDATA
 * into this object's own folder, and settings_file() builds its path under the same place. The
 * helpers that write and read the settings go to the disk directly, so they add nothing to the
 * call list.
 */
#include "tests/fakes/temp_app_data.h"

#include <fstream>
#include <iterator>

#include "platform/system_env.h"
#include "strategy/settings/settings_file.h"

namespace orvanta::fakes {

namespace fs = std::filesystem;

TempAppData::TempAppData() : EnvWrapper(system_env()) {
  variables["APPDATA"] = (dir_ / "AppData" / "Roaming").string();
}

// A name not in the map is unset, whatever the machine's own environment holds.
std::optional<std::string> TempAppData::get_variable(std::string_view name) {
  calls.push_back("get_variable(" + std::string(name) + ")");
  const auto found = variables.find(std::string(name));
  if (found == variables.end()) return std::nullopt;
  return found->second;
}

void TempAppData::create_directories(const fs::path& dir) {
  calls.push_back("create_directories");
  EnvWrapper::create_directories(dir);
}

std::uintmax_t TempAppData::file_size(const fs::path& file) {
  calls.push_back("file_size");
  return EnvWrapper::file_size(file);
}

std::string TempAppData::read_text(const fs::path& file) {
  calls.push_back("read_text");
  return EnvWrapper::read_text(file);
}

void TempAppData::write_text(const fs::path& file, std::string_view text) {
  calls.push_back("write_text");
  EnvWrapper::write_text(file, text);
}

fs::path TempAppData::settings_file() const {
  return dir_ / "AppData" / "Roaming" / kSettingsFolder / kSettingsFileName;
}

void TempAppData::write_settings(std::string_view text) {
  fs::create_directories(settings_file().parent_path());
  // Binary mode keeps line endings as given, and the temporary stream closes at the end of the
  // statement, so the text can be read at once.
  std::ofstream(settings_file(), std::ios::binary)
      .write(text.data(), static_cast<std::streamsize>(text.size()));
}

// A file that cannot be opened gives an empty text.
std::string TempAppData::settings_text() const {
  std::ifstream in(settings_file(), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace orvanta::fakes
