/*
 * Tests the content of the settings file by converting it and running its numbers through the
 * validators of the matching command-line options, so that file and options accept the same
 * values. check_settings_values holds the rules. check_settings_file applies them to a file it
 * reads itself and turns a refusal into a usage error, while SettingsCheckingEnv applies them to
 * the text as it is read. check_settings_file_has_content stands apart and asks only whether there
 * is a document to read.
 */
#include "cli/live_settings_check.h"

#include <exception>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

#include "cli/live_rule_options.h"
#include "cli/whole_number.h"
#include "platform/system_env.h"
#include "strategy/rules/bet_sizing.h"
#include "strategy/settings/settings_file.h"
#include "strategy/settings/settings_reader.h"
#include "strategy/settings/settings_value.h"

namespace orvanta::cli {

namespace {

// The settings file as messages name it: UTF-8 on every platform.
std::string shown_file(const std::filesystem::path& file) {
  // u8string gives char8_t, which std::string does not take directly, so the bytes are copied one
  // by one.
  const std::u8string text = file.u8string();
  return std::string(text.begin(), text.end());
}

// A value of the settings file for a message: its JSON text, cut short
// when it is long.
std::string shown_value(const SettingsValue& value) {
  constexpr std::size_t kShown = 40;
  std::string text = to_json_text(value);
  // The right side is worked out before the assignment, so the count is the full length: 100 bytes
  // become the first 40 and "... (100 characters)".
  if (text.size() > kShown) {
    text = text.substr(0, kShown) + "... (" + std::to_string(text.size()) + " characters)";
  }
  return text;
}

}  // namespace

void check_settings_file_has_content() {
  const auto file = settings_file_path(system_env());
  // With an error_code a missing file does not throw, and is refused together with the empty one.
  std::error_code error;
  const auto size = std::filesystem::file_size(file, error);
  if (error || size == 0) {
    throw std::invalid_argument("the settings file " + file.string() +
                                " is missing or empty; on the virtual clock the run would wait "
                                "for it for ever (--real-time waits for the host to write it)");
  }
  // Size alone is not enough: a file holding just null has four bytes.
  if (read_data_from_file(system_env(), file).is_null()) {
    throw std::invalid_argument("the settings file " + file.string() +
                                " holds only null, which means no settings yet; on the virtual "
                                "clock the run would wait for them for ever (--real-time waits "
                                "for the host to write them)");
  }
}

void check_settings_values(const SettingsValue& data, const std::string& file) {
  RunSettings settings;
  try {
    settings = normalise_settings(data, file);
  } catch (const std::exception& refused) {
    // Its message names the file and the key, but for a document that is
    // no object.
    const std::string message = refused.what();
    // rfind at position 0 tests for a prefix, so a message that already starts with the file's
    // name does not get it twice.
    throw std::invalid_argument(message.rfind(file, 0) == 0 ? message : file + ": " + message);
  }
  // The values as the file gives them, for quoting in messages; the checks use the converted
  // numbers in `settings`.
  const auto [pause, mins, prog, mode] = process_pause_mins(data);
  const auto check = [&](const char* key, const SettingsValue& value, long long number,
                         const char* option, const CLI::Validator& rule) {
    // Validators take option text, so the number is written out first; an empty result means
    // accepted.
    std::string text = std::to_string(number);
    const std::string fault = rule(text);
    if (fault.empty()) return;
    throw std::invalid_argument(file + ": \"" + key + "\" " + shown_value(value) +
                                " is refused as " + option + " refuses it: " + fault);
  };
  check("pause", pause, settings.pause, "--pause", whole_count());
  // With a pause of 0, "mins" is not checked here.
  if (settings.pause != 0) check("mins", mins, settings.pause_time, "--pause-time", whole_count());
  check("prog", prog, settings.prog, "--prog", prog_number());
  // The English spelling passes because check_settings_file hands over the document without
  // respelling it.
  if (settings.option != kAgressive && settings.option != kConservative &&
      settings.option != kAggressiveInEnglish) {
    throw std::invalid_argument(file + ": \"option_menu_mode\" " + shown_value(mode) +
                                " is refused as --mode refuses it: not a mode of the strategy, " +
                                std::string(kAgressive) + " or " + std::string(kConservative));
  }
}

void check_settings_file(Env& env, const char* option) {
  std::filesystem::path file;
  SettingsValue data;
  try {
    file = settings_file_path(env);
    data = read_data_from_file(env, file);
  } catch (const std::exception&) {
    return;
  }
  if (data.is_null()) return;
  try {
    check_settings_values(data, shown_file(file));
  } catch (const std::invalid_argument& refused) {
    // A ValidationError is a CLI::ParseError, the type main reports as a usage error while
    // parsing.
    throw CLI::ValidationError(
        option, std::string(refused.what()) + "; the settings file is left as it was");
  }
}

std::string SettingsCheckingEnv::read_text(const std::filesystem::path& file) {
  std::string text = EnvWrapper::read_text(file);
  if (file == settings_file_path(target())) {
    // Respelled before parsing, and returned that way, so the caller also gets the strategy's
    // spelling.
    text = with_mode_as_spelled(text);
    const SettingsValue data = read_settings_document(text, shown_file(file));
    // A refusal throws before the text is returned; null passes, as no settings yet.
    if (!data.is_null()) check_settings_values(data, shown_file(file));
  }
  return text;
}

}  // namespace orvanta::cli
