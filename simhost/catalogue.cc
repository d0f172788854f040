/*
 * Turns a JSON document into nested sorted maps, from casino to table to chips by currency, and
 * answers look-ups with errors that list the known keys. Catalogue's look-ups return references
 * into those maps, so the catalogue must outlive their use. CatalogueTable ties three names to a
 * catalogue and resolves them on each call, not when constructed, so an unknown name shows only
 * then.
 */
#include "simhost/catalogue.h"

#include <nlohmann/json.hpp>
#include <set>
#include <stdexcept>
#include <utility>

#include "base/join.h"

namespace orvanta::simhost {

namespace {

using nlohmann::json;

// The included text is the array's initialiser and must end in a null character, since parse()
// receives it as a C string.
constexpr char kBuiltinCatalogue[] =
#include "simhost/tables_json.inc"
    ;

// Quotes the keys in map order, as in "EUR", "USD"; an empty map gives an empty string.
std::string known_keys(const auto& map) {
  std::string keys;
  for (const auto& [key, value] : map) keys += (keys.empty() ? "\"" : ", \"") + key + "\"";
  return keys;
}

// Returns a reference into `map`, so the map must not be a temporary. The list of known keys is
// built only on failure.
template <class Map>
const auto& find_or_explain(const Map& map, const std::string& key, const std::string& what) {
  const auto found = map.find(key);
  if (found == map.end()) {
    throw std::invalid_argument("unknown " + what + " \"" + key + "\"; known: " + known_keys(map));
  }
  return found->second;
}

}  // namespace

const Catalogue& Catalogue::builtin() {
  // Parsed on the first call and shared from then on. If parsing throws, the static stays
  // uninitialised and the next call tries again.
  static const Catalogue catalogue = parse(kBuiltinCatalogue);
  return catalogue;
}

Catalogue Catalogue::parse(const std::string& json_text) {
  Catalogue catalogue;
  // Syntax errors, absent keys and wrong types all arrive as json::exception and leave as
  // std::invalid_argument. The max_bets error below is not a json::exception, so it passes through
  // with its own text.
  try {
    const json document = json::parse(json_text);
    for (const auto& [casino, tables] : document.at("casinos").items()) {
      for (const auto& [table, entry] : tables.items()) {
        TableEntry parsed;
        parsed.max_bets = entry.at("max_bets").get<std::vector<double>>();
        parsed.chips = entry.at("chips").get<std::map<std::string, std::vector<double>>>();
        if (parsed.max_bets.size() < 3) {
          throw std::invalid_argument(casino + " / " + table + ": max_bets needs three values");
        }
        // The casino's entry comes into being with its first table, so a casino without tables is
        // not kept and later counts as unknown.
        catalogue.casinos_[casino][table] = std::move(parsed);
      }
    }
  } catch (const json::exception& error) {
    throw std::invalid_argument(std::string("malformed table catalogue: ") + error.what());
  }
  return catalogue;
}

const TableEntry& Catalogue::table(const std::string& casino, const std::string& table) const {
  // The casino is resolved first, so an unknown table is answered with the tables of that casino
  // alone.
  const auto& tables = find_or_explain(casinos_, casino, "casino");
  return find_or_explain(tables, table, "table of " + casino);
}

const std::vector<double>& Catalogue::get_base_units(const std::string& casino,
                                                     const std::string& table,
                                                     const std::string& currency) const {
  return find_or_explain(this->table(casino, table).chips, currency,
                         "currency of " + casino + " / " + table);
}

std::vector<std::string> Catalogue::describe() const {
  std::vector<std::string> lines;
  for (const auto& [casino, tables] : casinos_) {
    for (const auto& [table, entry] : tables) {
      lines.push_back(casino + " / " + table + ": " +
                      base::join(
                          entry.chips, ", ", [](const auto& currency_chips) -> const auto& {
                            return currency_chips.first;
                          }));
    }
  }
  return lines;
}

Catalogue::Names Catalogue::names() const {
  // Casino names are map keys, already unique and sorted; table and currency names can recur under
  // several casinos, so sets merge them.
  std::set<std::string> tables, currencies;
  Names names;
  for (const auto& [casino, casino_tables] : casinos_) {
    names.casinos.push_back(casino);
    for (const auto& [table, entry] : casino_tables) {
      tables.insert(table);
      for (const auto& currency_chips : entry.chips) currencies.insert(currency_chips.first);
    }
  }
  names.tables.assign(tables.begin(), tables.end());
  names.currencies.assign(currencies.begin(), currencies.end());
  return names;
}

// Keeps a reference to the catalogue, which must outlive this object, but its own copies of the
// names.
CatalogueTable::CatalogueTable(const Catalogue& catalogue, std::string casino, std::string table,
                               std::string currency)
    : catalogue_(catalogue),
      casino_(std::move(casino)),
      table_(std::move(table)),
      currency_(std::move(currency)) {}

std::vector<double> CatalogueTable::get_base_units() {
  return catalogue_.get_base_units(casino_, table_, currency_);
}

}  // namespace orvanta::simhost
