// The settings file: the user's settings for a live run, handed over by the
// host as a small JSON object in "form_data.txt" of the folder
// "Drumlane_Roulette" in the user's application-data folder ("APPDATA").
//
// The host writes the file from its web form; a live run reads it once at
// its start, empties it, waits for content if there was none, and turns
// four of its members into the run's settings.

#ifndef ORVANTA_STRATEGY_SETTINGS_SETTINGS_FILE_H_
#define ORVANTA_STRATEGY_SETTINGS_SETTINGS_FILE_H_

#include <array>
#include <filesystem>
#include <string>

#include "strategy/host/clock.h"
#include "strategy/host/env.h"
#include "strategy/settings/settings_value.h"

namespace orvanta {

inline constexpr char kSettingsFolder[] = "Drumlane_Roulette";
inline constexpr char kSettingsFileName[] = "form_data.txt";

// How often the read-in looks at an empty settings file while it waits for
// the host to write it.
inline constexpr double kSettingsPollSeconds = 0.25;

// A live run's settings, in the order of the host's `number` argument.
struct RunSettings {
  long long pause = 0;       // pause after every pause-th lost round; 0: never
  long long pause_time = 0;  // minutes
  long long prog = 0;        // progression factor
  std::string option;        // the mode as written ("Agressive", "Conservative", ...)

  friend bool operator==(const RunSettings&, const RunSettings&) = default;
};

// The parsed document of a settings file (see settings_reader.h), or null
// for a file of zero bytes. A missing file fails with a filesystem_error (no
// such file); bytes that are not one document fail with
// std::invalid_argument naming the file.
SettingsValue read_data_from_file(Env& env, const std::filesystem::path& file_path);

// The members "pause", "mins", "prog" and "option_menu_mode" exactly as
// parsed, each null when absent. A document that is not an object fails
// with TypeMismatch.
std::array<SettingsValue, 4> process_pause_mins(const SettingsValue& data);

// The settings file of this user: APPDATA/Drumlane_Roulette/form_data.txt.
// Fails with std::runtime_error when APPDATA is not set.
std::filesystem::path settings_file_path(Env& env);

// The read-in at the start of a live run: creates the folder if needed,
// reads the file, empties it, and while no settings are there waits for the
// host to write them (polling every kSettingsPollSeconds on `clock`, and
// reading only once the size has held still for one poll, so that a file
// still being written is not read half-way). Then normalises the four
// values. Conversion failures name the file and the key.
RunSettings read_in_settings(Env& env, Clock& clock);

// The settings of an already parsed object, normalised as read_in_settings
// does; `source` names where the object came from, for error messages. A
// whole number beyond the range of RunSettings (an integer, a real or a
// text) fails with std::overflow_error naming `source` and the key; it is
// never cut down to fit.
RunSettings normalise_settings(const SettingsValue& data, const std::string& source);

}  // namespace orvanta

#endif  // ORVANTA_STRATEGY_SETTINGS_SETTINGS_FILE_H_
