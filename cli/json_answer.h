// The JSON answer of a subcommand: its fields in the order they were put
// in, numbers JSON has none for as texts, printed alone on standard output.

#ifndef ORVANTA_CLI_JSON_ANSWER_H_
#define ORVANTA_CLI_JSON_ANSWER_H_

#include <nlohmann/json.hpp>

namespace orvanta::cli {

// A JSON answer, its fields in the order they were put in.
using Json = nlohmann::ordered_json;

// A number for a JSON answer: the double itself, or the text "inf", "-inf"
// or "nan", which JSON has no number for.
Json json_number(double value);

// Prints the JSON answer on standard output, the only thing there.
void print_json(const Json& answer);

}  // namespace orvanta::cli

#endif  // ORVANTA_CLI_JSON_ANSWER_H_
