// The text of a JSON answer. Every text the answer holds is written so that
// any JSON reader takes it: valid UTF-8 as it is, with JSON's escapes; each
// byte that is not part of valid UTF-8 (a file name on Linux may hold any
// byte) as the escape \udcXX of that byte, the form in which Python's
// os.fsdecode holds such a name, so that os.fsencode gives the bytes back.
// Numbers JSON has none for are the texts "inf", "-inf" and "nan", in
// every field alike.

#ifndef ORVANTA_CLI_JSON_TEXT_H_
#define ORVANTA_CLI_JSON_TEXT_H_

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace orvanta::cli {

// The text "inf", "-inf" or "nan" that stands for `number`, which JSON has
// no number for. REQUIRES: `number` is not finite.
std::string_view non_finite_name(double number);

// `text` as a JSON string literal, quotes included.
std::string json_string_literal(std::string_view text);

// The whole document, indented by two blanks a level.
std::string json_text(const nlohmann::ordered_json& document);

}  // namespace orvanta::cli

#endif  // ORVANTA_CLI_JSON_TEXT_H_
