#include "cli/table_choice.h"

#include "simhost/catalogue.h"

namespace orvanta::cli {

TableChoice::TableChoice()
    : casino(simhost::kDefaultCasino),
      table(simhost::kDefaultTable),
      currency(simhost::kDefaultCurrency) {}

void TableChoice::add_to(CLI::App& command) {
  command.add_option("--casino", casino, "Casino of the table")->capture_default_str();
  command.add_option("--table", table, "Table of the casino")->capture_default_str();
  command.add_option("--currency", currency, "Currency of the chips")->capture_default_str();
  std::string known = "\nTables of the embedded host:\n";
  for (const auto& line : simhost::Catalogue::builtin().describe()) known += "  " + line + "\n";
  command.footer(known);
}

void TableChoice::add_json(Json& inputs) const {
  inputs["casino"] = casino;
  inputs["table"] = table;
  inputs["currency"] = currency;
}

}  // namespace orvanta::cli
