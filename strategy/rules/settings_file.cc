/*
 * Turns a user's JSON settings document into the numbers and the option text of a run.
 * read_in_settings drives it: it builds the path, takes what the file holds, empties the file,
 * polls while there is nothing, and hands the parsed object to normalise_settings, which has four
 * members picked out and converts up to three of them with to_integer. A JSON null stands for "no
 * settings yet" along that path. Failures are exceptions, and those of a conversion start with the
 * source and the key.
 */
#include "strategy/rules/settings_file.h"

#include <charconv>
#include <cmath>
#include <stdexcept>

#include "strategy/rules/errors.h"

namespace orvanta {

namespace {

namespace fs = std::filesystem;

// A path as the messages show it: UTF-8 on every platform.
std::string shown(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}
using nlohmann::json;

std::string describe(const std::string& source, const char* key) {
  return source + ": \"" + key + "\"";
}

bool is_blank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

long long text_to_integer(const std::string& text, const std::string& where) {
  std::size_t first = 0;
  std::size_t last = text.size();
  while (first < last && is_blank(text[first])) ++first;
  while (last > first && is_blank(text[last - 1])) --last;
  const char* begin = text.data() + first;
  const char* end = text.data() + last;
  // from_chars takes a '-' but no '+', so one plus is stepped over here: " +7 " gives 7. The flag
  // lets the check below refuse "+-7", which would otherwise read as -7.
  bool signed_plus = begin != end && *begin == '+';
  if (signed_plus) ++begin;
  long long value = 0;
  const auto [stop, error] = std::from_chars(begin, end, value);
  if (begin == end || error != std::errc() || stop != end || (signed_plus && *begin == '-')) {
    throw std::invalid_argument(where + " must hold a whole number, got \"" + text + "\"");
  }
  return value;
}

// A settings value as a whole number: a text holding a decimal integer
// (blanks around it allowed), a number truncated toward zero, or a boolean.
long long to_integer(const json& value, const std::string& where) {
  if (value.is_boolean()) return value.get<bool>() ? 1 : 0;
  if (value.is_number_integer()) {
    // An integer above the signed range is held as unsigned, and get<long long> would turn it into
    // a negative number; 9223372036854775808 is refused here.
    if (value.is_number_unsigned() && value.get<std::uint64_t>() > INT64_MAX) {
      throw std::invalid_argument(where + " is too large: " + value.dump());
    }
    return value.get<long long>();
  }
  if (value.is_number_float()) {
    const double number = std::trunc(value.get<double>());
    // The limit lies a little under 2^63 (about 9.223e18), so the cast below is defined for
    // whatever passes.
    if (!(std::fabs(number) < 9.2e18)) {
      throw std::invalid_argument(where + " is too large: " + value.dump());
    }
    return static_cast<long long>(number);
  }
  if (value.is_string()) return text_to_integer(value.get<std::string>(), where);
  if (value.is_null()) throw TypeMismatch(where + " is missing");
  throw TypeMismatch(where + " must be a number or a text, got " + value.dump());
}

// The values of "pause" that mean no pauses.
bool means_no_pause(const json& pause) {
  if (pause.is_null()) return true;
  if (pause.is_boolean()) return !pause.get<bool>();
  if (pause.is_number()) return pause.get<double>() == 0;
  if (pause.is_string()) {
    const auto& text = pause.get_ref<const std::string&>();
    // An empty text or a lone blank has to be caught here, since text_to_integer finds no digits
    // in it and throws.
    return text.empty() || text == " " || text == "0";
  }
  return false;
}

}  // namespace

json read_data_from_file(Env& env, const fs::path& file_path) {
  // json::parse fails on an empty text, so a file of no bytes is answered with null before it.
  if (env.file_size(file_path) == 0) return nullptr;
  const std::string text = env.read_text(file_path);
  try {
    return json::parse(text);
  } catch (const json::parse_error& error) {
    throw std::invalid_argument(shown(file_path) + " is not a JSON document: " + error.what());
  }
}

std::array<json, 4> process_pause_mins(const json& data) {
  if (!data.is_object()) {
    throw TypeMismatch("the settings must be a JSON object, got " + std::string(data.type_name()));
  }
  // at() throws on an absent key, hence the contains test; an absent member and a null one look
  // alike to the caller.
  auto member = [&](const char* key) { return data.contains(key) ? data.at(key) : json(); };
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

RunSettings normalise_settings(const json& data, const std::string& source) {
  const auto [pause, mins, prog, mode] = process_pause_mins(data);
  RunSettings settings;
  if (!means_no_pause(pause)) {
    settings.pause = to_integer(pause, describe(source, "pause"));
  }
  // Tests the converted number, not the JSON value: a pause of 0.5 or "00" gets past
  // means_no_pause but converts to 0, and then "mins" is not looked at and may be missing.
  if (settings.pause != 0) settings.pause_time = to_integer(mins, describe(source, "mins"));
  settings.prog = to_integer(prog, describe(source, "prog"));
  // A mode that is not a text keeps its JSON form: 2 becomes "2", and an absent one "null".
  settings.option = mode.is_string() ? mode.get<std::string>() : mode.dump();
  return settings;
}

RunSettings read_in_settings(Env& env, Clock& clock) {
  const fs::path file_path = settings_file_path(env);
  env.create_directories(file_path.parent_path());
  json data = read_data_from_file(env, file_path);
  // Emptied only after the read, so a document that fails to parse throws above and stays in the
  // file.
  env.write_text(file_path, "");
  std::uintmax_t last_size = 0;
  while (data.is_null()) {
    clock.sleep(kSettingsPollSeconds);
    const std::uintmax_t size = env.file_size(file_path);
    // last_size starts at 0, so the first poll cannot settle: sizes 90, 120, 120 lead to a read at
    // the third.
    const bool settled = size != 0 && size == last_size;
    last_size = size;
    if (settled) data = read_data_from_file(env, file_path);
  }
  return normalise_settings(data, shown(file_path));
}

}  // namespace orvanta
