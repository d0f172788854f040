// The settings reader on any bytes: every input is read or refused with
// std::invalid_argument, never a crash, at any depth. What is read writes
// back as JSON text that reads as the same value, and normalises into run
// settings or fails with one of the settings' own errors.

#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>

#include "strategy/settings/settings_file.h"
#include "strategy/settings/settings_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  orvanta::SettingsValue value;
  try {
    value = orvanta::read_settings_document(text, "form_data.txt");
  } catch (const std::invalid_argument&) {
    return 0;
  }
  const std::string written = orvanta::to_json_text(value);
  if (orvanta::to_json_text(orvanta::read_settings_document(written, "written")) != written) {
    std::abort();
  }
  try {
    orvanta::normalise_settings(value, "form_data.txt");
  } catch (const std::invalid_argument&) {  // TypeMismatch too
  } catch (const std::overflow_error&) {
  }
  return 0;
}
