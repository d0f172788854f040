// --casino, --table and --currency: a table of the embedded host's
// catalogue, which the command's help lists.

#ifndef ORVANTA_CLI_TABLE_CHOICE_H_
#define ORVANTA_CLI_TABLE_CHOICE_H_

#include <CLI/CLI.hpp>
#include <string>
#include <vector>

#include "cli/json_answer.h"

namespace orvanta::cli {

struct TableChoice {
  std::string casino;
  std::string table;
  std::string currency;

  TableChoice();

  // Adds the options and, once the command line is read (add_usage_check),
  // refuses a casino, table or currency that the catalogue does not know
  // as a usage error naming the option: "--table: unknown table of ...".
  void add_to(CLI::App& command);

  // Refuses, once the command line is read, a base unit that is not one of
  // the chosen table's chips, when `when` was given: "--base-unit: must be
  // a chip of ... (0.10, 0.50, ...), not '0.15'". The base unit is read
  // where it is when the check runs.
  void add_chip_check(CLI::App& command, const double& base_unit, const CLI::Option* when) const;

  // Adds casino, table and currency to the inputs of a JSON answer.
  void add_json(Json& inputs) const;
};

// What a base unit of `choice` must be: "a chip of Casino / Table in USD
// (0.10, 0.50, 1.00)", or "1.00, the one chip of ..." where it has one.
std::string chip_wanted(const TableChoice& choice, const std::vector<double>& chips);

// "; did you mean "Stake_com"?" for a refusal of the catalogue, `unknown
// casino "stake_com"; known: "BCGame", ..., "Stake_com", ...`, whose name is
// near one it knows; else empty.
std::string near_miss(const std::string& refusal);

}  // namespace orvanta::cli

#endif  // ORVANTA_CLI_TABLE_CHOICE_H_
