/*
 * Ties the three table options to the embedded host's catalogue. The options write straight into
 * the TableChoice, and the checks added here run once the command line is read, when the fields
 * hold their final values. One check has the catalogue look the table up and turns its refusal
 * into a usage error; the other compares the base unit with that table's chips. Both hold `this`,
 * so the object must stay in place until parsing is over.
 */
#include "cli/table_choice.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/amount_format.h"
#include "cli/usage_error.h"
#include "simhost/catalogue.h"

namespace orvanta::cli {

std::string near_miss(const std::string& refusal) {
  std::vector<std::string> quoted;
  // Collects the texts between pairs of quotes; an opening quote without a partner ends the
  // search. In a refusal the first text is the name as typed and the rest are the known ones, so
  // fewer than two leave nothing to compare.
  for (std::size_t open = refusal.find('"'); open != std::string::npos;) {
    const std::size_t close = refusal.find('"', open + 1);
    if (close == std::string::npos) break;
    quoted.push_back(refusal.substr(open + 1, close - open - 1));
    open = refusal.find('"', close + 1);
  }
  if (quoted.size() < 2) return {};
  const std::string typed = quoted.front();
  quoted.erase(quoted.begin());
  const auto near = nearest_name(typed, quoted);
  return near ? "; did you mean \"" + *near + "\"?" : "";
}

std::string chip_wanted(const TableChoice& choice, const std::vector<double>& chips) {
  const std::string table = choice.casino + " / " + choice.table + " in " + choice.currency;
  if (chips.size() == 1) return told_amount(chips.front()) + ", the one chip of " + table;
  std::string known;
  for (const double chip : chips) known += (known.empty() ? "" : ", ") + told_amount(chip);
  return "a chip of " + table + " (" + known + ")";
}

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
  add_usage_check(command, [this] {
    try {
      // Called only for its exception; the chips it returns are not needed here.
      simhost::Catalogue::builtin().get_base_units(casino, table, currency);
    } catch (const std::invalid_argument& error) {
      const std::string what = error.what();
      // The option is told from how the catalogue's message begins, and whatever matches neither
      // start is put down to --currency, so a change of those wordings must be followed here.
      const char* option = what.rfind("unknown casino", 0) == 0  ? "--casino"
                           : what.rfind("unknown table", 0) == 0 ? "--table"
                                                                 : "--currency";
      throw CLI::ValidationError(option, what + near_miss(what));
    }
  });
}

void TableChoice::add_chip_check(CLI::App& command, const double& base_unit,
                                 const CLI::Option* when) const {
  add_usage_check(command, [this, &command, &base_unit, when] {
    if (when->count() == 0) return;
    // An unknown table would throw std::invalid_argument here, which this check does not catch.
    // Checks run in the order they were added, so add_to must come first on the same command.
    const std::vector<double>& chips =
        simhost::Catalogue::builtin().get_base_units(casino, table, currency);
    // The doubles are compared exactly: 0.1 and 0.10 read as the same value, but a number merely
    // close to a chip is refused.
    if (std::find(chips.begin(), chips.end(), base_unit) != chips.end()) return;
    // Quotes the value as the user typed it; the formatted number serves when the option was not
    // given.
    const CLI::Option* typed = command.get_option_no_throw("--base-unit");
    const std::string value = typed != nullptr && !typed->results().empty()
                                  ? typed->results().back()
                                  : told_amount(base_unit);
    throw CLI::ValidationError("--base-unit",
                               "must be " + chip_wanted(*this, chips) + ", not '" + value + "'");
  });
}

void TableChoice::add_json(Json& inputs) const {
  inputs["casino"] = casino;
  inputs["table"] = table;
  inputs["currency"] = currency;
}

}  // namespace orvanta::cli
