// The checks of `orvanta live` on the settings file: what the run would
// wait for for ever on the virtual clock, and settings that the command's
// options refuse, refused before the run reads and empties the file.

#ifndef ORVANTA_CLI_LIVE_SETTINGS_CHECK_H_
#define ORVANTA_CLI_LIVE_SETTINGS_CHECK_H_

#include <filesystem>
#include <string>

#include "strategy/host/env.h"
#include "strategy/settings/settings_value.h"

namespace orvanta::cli {

// Refuses, before anything starts, a settings file that a run on the
// virtual clock would wait for for ever: nobody writes it while the clock
// stands still. That is a missing or empty file, or one whose document is
// null; one that cannot be read fails here as the run would.
void check_settings_file_has_content();

// Refuses, with std::invalid_argument naming `file`, the key and its value,
// settings of the settings file that the run would play but that its
// options refuse: what the read-in cannot convert, then a "pause" or (with
// pauses) a "mins" that --pause or --pause-time refuses, a "prog" that
// --prog refuses and an "option_menu_mode" that is not a mode.
void check_settings_values(const SettingsValue& data, const std::string& file);

// Refuses, as a usage error of `option` (--settings-file or --number), the
// settings of a settings file with content that check_settings_values
// refuses, before the run reads and empties it. A file that is missing,
// holds no settings yet, or cannot be read or parsed is the run's to refuse
// (as it reads it, before it empties it) or to wait for.
void check_settings_file(Env& env, const char* option);

// The environment of a run whose settings come from the settings file: the
// settings read from it are checked as check_settings_values does before
// the read-in empties it, also those that the host writes while the run
// waits on the machine's clock.
class SettingsCheckingEnv final : public EnvWrapper {
 public:
  explicit SettingsCheckingEnv(Env& env) : EnvWrapper(env) {}
  std::string read_text(const std::filesystem::path& file) override;
};

}  // namespace orvanta::cli

#endif  // ORVANTA_CLI_LIVE_SETTINGS_CHECK_H_
