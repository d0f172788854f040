// The JSON answer of a subcommand: its fields in the order they were put
// in, numbers JSON has none for as texts, printed alone on standard output
// with the version of its shape.

#ifndef ORVANTA_CLI_JSON_ANSWER_H_
#define ORVANTA_CLI_JSON_ANSWER_H_

#include <nlohmann/json.hpp>

namespace orvanta::cli {

// A JSON answer, its fields in the order they were put in.
using Json = nlohmann::ordered_json;

// A number for a JSON answer: the double itself, or the text "inf", "-inf"
// or "nan", which JSON has no number for.
Json json_number(double value);

// The version of the answers' shape, the "version" of every answer object:
// raised when a key is renamed or removed or changes its meaning or unit,
// not when one is added.
inline constexpr int kJsonVersion = 1;

// Prints the JSON answer on standard output, the only thing there. An
// answer object gets "version" (kJsonVersion) first, before its own keys.
void print_json(const Json& answer);

}  // namespace orvanta::cli

#endif  // ORVANTA_CLI_JSON_ANSWER_H_
