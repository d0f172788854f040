#include "tests/fakes/fake_host.h"

#include <fstream>
#include <random>

#include "strategy/rules/settings_file.h"

namespace orvanta::testing {

namespace fs = std::filesystem;

RecordingEnv::RecordingEnv() {
  std::random_device entropy;
  do {
    root_ = fs::temp_directory_path() / ("orvanta-live-" + std::to_string(entropy()));
  } while (!fs::create_directory(root_));
  variables["APPDATA"] = (root_ / "AppData").string();
}

RecordingEnv::~RecordingEnv() {
  std::error_code ignored;
  fs::remove_all(root_, ignored);
}

std::optional<std::string> RecordingEnv::get_variable(std::string_view name) {
  calls.push_back("get_variable(" + std::string(name) + ")");
  const auto found = variables.find(std::string(name));
  if (found == variables.end()) return std::nullopt;
  return found->second;
}

void RecordingEnv::create_directories(const fs::path& dir) {
  calls.push_back("create_directories");
  system_env().create_directories(dir);
}

std::uintmax_t RecordingEnv::file_size(const fs::path& file) {
  calls.push_back("file_size");
  return system_env().file_size(file);
}

std::string RecordingEnv::read_text(const fs::path& file) {
  calls.push_back("read_text");
  return system_env().read_text(file);
}

void RecordingEnv::write_text(const fs::path& file, std::string_view text) {
  calls.push_back("write_text");
  system_env().write_text(file, text);
}

fs::path RecordingEnv::settings_file() const {
  return root_ / "AppData" / kSettingsFolder / kSettingsFileName;
}

void RecordingEnv::write_settings(const std::string& text) {
  fs::create_directories(settings_file().parent_path());
  std::ofstream(settings_file(), std::ios::binary) << text;
}

std::vector<std::string> fold_triples(const std::vector<std::string>& texts) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < texts.size();) {
    std::size_t chips = 0;
    while (i + 1 < texts.size() && texts[i].starts_with("click_on_triple(") &&
           texts[i + 1] == "sleep(0.1)") {
      ++chips;
      i += 2;
    }
    if (chips > 0) {
      out.push_back("triples*" + std::to_string(chips));
    } else {
      out.push_back(texts[i++]);
    }
  }
  return out;
}

}  // namespace orvanta::testing
