// The environment of the settings read-in and the live run's tests: the real
// file system, on a private temporary folder, with environment variables
// from a map. APPDATA points into the folder as Windows lays it out
// (<folder>/AppData/Roaming), so the settings file lies in the folder and
// goes with it. Every call is recorded by name, a variable's with the name
// asked for.

#ifndef ORVANTA_TESTS_FAKES_TEMP_APP_DATA_H_
#define ORVANTA_TESTS_FAKES_TEMP_APP_DATA_H_

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "strategy/host/env.h"
#include "tests/fakes/temp_dir.h"

namespace orvanta::fakes {

class TempAppData final : public EnvWrapper {
 public:
  TempAppData();

  std::optional<std::string> get_variable(std::string_view name) override;
  void create_directories(const std::filesystem::path& dir) override;
  std::uintmax_t file_size(const std::filesystem::path& file) override;
  std::string read_text(const std::filesystem::path& file) override;
  void write_text(const std::filesystem::path& file, std::string_view text) override;

  // The settings file under APPDATA, and its bytes written or read directly,
  // past the recording.
  std::filesystem::path settings_file() const;
  void write_settings(std::string_view text);
  std::string settings_text() const;

  std::map<std::string, std::string> variables;  // APPDATA to start with
  std::vector<std::string> calls;

 private:
  test_support::TempDir dir_;
};

}  // namespace orvanta::fakes

#endif  // ORVANTA_TESTS_FAKES_TEMP_APP_DATA_H_
