// --casino, --table and --currency: a table of the embedded host's
// catalogue, which the command's help lists.

#ifndef ORVANTA_CLI_TABLE_CHOICE_H_
#define ORVANTA_CLI_TABLE_CHOICE_H_

#include <CLI/CLI.hpp>
#include <string>

#include "cli/json_answer.h"

namespace orvanta::cli {

struct TableChoice {
  std::string casino;
  std::string table;
  std::string currency;

  TableChoice();
  void add_to(CLI::App& command);

  // Adds casino, table and currency to the inputs of a JSON answer.
  void add_json(Json& inputs) const;
};

}  // namespace orvanta::cli

#endif  // ORVANTA_CLI_TABLE_CHOICE_H_
