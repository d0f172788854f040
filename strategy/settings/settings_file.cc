/*
 * Turns the user's settings document into a RunSettings, either from the file or from an object
 * already parsed. read_in_settings takes the file's content, empties the file, and polls as long
 * as the document is null; both routes end in normalise_settings, where to_integer converts the
 * numbers. Parsing is left to read_settings_document, which keeps integers as digits, so a
 * number's range is first checked here. A wrong type, an unreadable text and a number out of range
 * each throw a different exception.
 */
#include "strategy/settings/settings_file.h"

#include <charconv>
#include <cmath>
#include <stdexcept>

#include "strategy/rules/errors.h"
#include "strategy/settings/settings_reader.h"

namespace orvanta {

namespace {

namespace fs = std::filesystem;

// A path as the messages show it: UTF-8 on every platform.
std::string shown(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

std::string describe(const std::string& source, const char* key) {
  return source + ": \"" + key + "\"";
}

// A value for a message: its JSON text, cut short when it is long (an
// integer may have thousands of digits).
std::string for_message(const SettingsValue& value) {
  constexpr std::size_t kShown = 40;
  std::string text = to_json_text(value);
  if (text.size() > kShown) {
    // An integer of 5000 digits shows its first 40 and then "... (5000 characters)".
    text = text.substr(0, kShown) + "... (" + std::to_string(text.size()) + " characters)";
  }
  return text;
}

[[noreturn]] void too_large(const std::string& where, const std::string& value) {
  throw std::overflow_error(where + " does not fit a whole number of the settings: " + value);
}

bool is_blank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

long long text_to_integer(const std::string& text, const std::string& where) {
  std::size_t first = 0;
  std::size_t last = text.size();
  while (first < last && is_blank(text[first])) ++first;
  while (last > first && is_blank(text[last - 1])) --last;
  const char* begin = text.data() + first;
  const char* end = text.data() + last;
  // from_chars refuses a leading '+', so it is skipped by hand; the flag then keeps "+-3" from
  // passing as -3.
  bool signed_plus = begin != end && *begin == '+';
  if (signed_plus) ++begin;
  long long value = 0;
  const auto [stop, error] = std::from_chars(begin, end, value);
  // An out-of-range result is let through here only when the digits reach the end of the text,
  // since from_chars moves past all of them even then. So "99999999999999999999" is reported as
  // too large below, but with an "x" after it as no whole number.
  if (begin == end || stop != end || (signed_plus && *begin == '-') ||
      (error != std::errc() && error != std::errc::result_out_of_range)) {
    throw std::invalid_argument(where + " must hold a whole number, got \"" + text + "\"");
  }
  if (error == std::errc::result_out_of_range) too_large(where, for_message(SettingsValue(text)));
  return value;
}

// A settings value as a whole number: a text holding a decimal integer
// (blanks around it allowed), a number truncated toward zero, or a boolean.
long long to_integer(const SettingsValue& value, const std::string& where) {
  if (const auto* boolean = value.get_if<bool>()) return *boolean ? 1 : 0;
  if (const auto* integer = value.get_if<SettingsValue::Integer>()) {
    const std::string& digits = integer->digits;
    long long number = 0;
    const auto [stop, error] =
        std::from_chars(digits.data(), digits.data() + digits.size(), number);
    // The reader yields only digits with an optional '-', so for its values an error can only mean
    // that the number does not fit.
    if (error != std::errc()) too_large(where, for_message(value));
    return number;
  }
  if (const auto* real = value.get_if<double>()) {
    // NaN gets its own message, as it would fail the range check below and be called too large. An
    // infinity does end there.
    if (std::isnan(*real)) throw std::invalid_argument(where + " must be a number, got NaN");
    const double number = std::trunc(*real);
    // Both bounds are powers of two, exact as doubles: the range of long long.
    if (!(number >= -0x1p63 && number < 0x1p63)) too_large(where, for_message(value));
    // The fraction is already gone, toward zero: 2.9 gives 2 and -2.9 gives -2.
    return static_cast<long long>(number);
  }
  if (const auto* text = value.get_if<std::string>()) return text_to_integer(*text, where);
  if (value.is_null()) throw TypeMismatch(where + " is missing");
  throw TypeMismatch(where + " must be a number or a text, got " + for_message(value));
}

// The values of "pause" that mean no pauses.
bool means_no_pause(const SettingsValue& pause) {
  if (pause.is_null()) return true;
  if (const auto* boolean = pause.get_if<bool>()) return !*boolean;
  // One spelling is enough: the reader stores "-0" as "0" and accepts no leading zeros.
  if (const auto* integer = pause.get_if<SettingsValue::Integer>()) return integer->digits == "0";
  if (const auto* real = pause.get_if<double>()) return *real == 0;
  if (const auto* text = pause.get_if<std::string>()) {
    // The empty text and the single blank must be answered here, because to_integer throws on
    // both.
    return text->empty() || *text == " " || *text == "0";
  }
  return false;
}

}  // namespace

SettingsValue read_data_from_file(Env& env, const fs::path& file_path) {
  // The reader demands a value and fails on an empty text, whereas no bytes at all only means that
  // the host has not written yet.
  if (env.file_size(file_path) == 0) return nullptr;
  return read_settings_document(env.read_text(file_path), shown(file_path));
}

std::array<SettingsValue, 4> process_pause_mins(const SettingsValue& data) {
  if (data.get_if<SettingsValue::Object>() == nullptr) {
    throw TypeMismatch("the settings must be a JSON object, got " + for_message(data));
  }
  auto member = [&](const char* key) {
    const SettingsValue* value = data.find(key);
    // Each member is copied, so the results do not depend on `data` staying alive.
    return value != nullptr ? *value : SettingsValue();
  };
  return {member("pause"), member("mins"), member("prog"), member("option_menu_mode")};
}

fs::path settings_file_path(Env& env) {
  const auto app_data = env.get_variable("APPDATA");
  if (!app_data) {
    throw std::runtime_error(
        "the environment variable APPDATA is not set: the settings file cannot be found");
  }
  // The variable is UTF-8; a plain std::string would be read in the ANSI
  // code page on Windows and mangle a user name outside it.
  return fs::path(std::u8string(app_data->begin(), app_data->end())) / kSettingsFolder /
         kSettingsFileName;
}

RunSettings normalise_settings(const SettingsValue& data, const std::string& source) {
  const auto [pause, mins, prog, mode] = process_pause_mins(data);
  RunSettings settings;
  if (!means_no_pause(pause)) {
    settings.pause = to_integer(pause, describe(source, "pause"));
  }
  // Decided by the number after conversion: a pause of 0.4 is not equal to 0 in means_no_pause,
  // yet truncates to 0 here, and "mins" is then neither read nor required.
  if (settings.pause != 0) settings.pause_time = to_integer(mins, describe(source, "mins"));
  settings.prog = to_integer(prog, describe(source, "prog"));
  const auto* text = mode.get_if<std::string>();
  // A text is taken without its JSON quotes; any other value, an absent one included, is stored as
  // its JSON text.
  settings.option = text != nullptr ? *text : to_json_text(mode);
  return settings;
}

RunSettings read_in_settings(Env& env, Clock& clock) {
  const fs::path file_path = settings_file_path(env);
  env.create_directories(file_path.parent_path());
  SettingsValue data = read_data_from_file(env, file_path);
  // Comes after the read, which throws on a malformed document and so leaves it in the file.
  // Errors from normalise_settings come later, when the file is already empty.
  env.write_text(file_path, "");
  std::uintmax_t last_size = 0;
  // A file whose whole document is the word null also counts as no settings, so the wait goes on.
  while (data.is_null()) {
    clock.sleep(kSettingsPollSeconds);
    const std::uintmax_t size = env.file_size(file_path);
    // With last_size at 0 the first poll can never settle. If the host has written 120 bytes
    // before the first poll, they are read at the second, half a second after the wait began.
    const bool settled = size != 0 && size == last_size;
    last_size = size;
    if (settled) data = read_data_from_file(env, file_path);
  }
  return normalise_settings(data, shown(file_path));
}

}  // namespace orvanta
