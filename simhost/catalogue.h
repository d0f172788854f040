// The embedded host's catalogue of tables: for each casino and table its
// chip values per currency and its limits. The data lives in
// simhost/data/tables.json and is built into the program.

#ifndef ORVANTA_SIMHOST_CATALOGUE_H_
#define ORVANTA_SIMHOST_CATALOGUE_H_

#include <map>
#include <string>
#include <vector>

#include "strategy/host/table_services.h"

namespace orvanta::simhost {

inline constexpr char kDefaultCasino[] = "Simulated Casino";
inline constexpr char kDefaultTable[] = "Simulated Roulette";
inline constexpr char kDefaultCurrency[] = "USD";

struct TableEntry {
  std::vector<double> max_bets;
  std::map<std::string, std::vector<double>> chips;  // by currency
};

class Catalogue {
 public:
  // The built-in catalogue.
  static const Catalogue& builtin();

  // Parses a catalogue document; throws std::invalid_argument when it does
  // not have the catalogue's shape.
  static Catalogue parse(const std::string& json_text);

  // Throw std::invalid_argument naming what is known when the casino, the
  // table or the currency is not in the catalogue.
  const TableEntry& table(const std::string& casino, const std::string& table) const;
  const std::vector<double>& get_base_units(const std::string& casino, const std::string& table,
                                            const std::string& currency) const;

  // "casino / table: currencies" lines, for help texts.
  std::vector<std::string> describe() const;

  // Every casino, table and currency named in the catalogue, each once, in
  // order.
  struct Names {
    std::vector<std::string> casinos, tables, currencies;
  };
  Names names() const;

 private:
  std::map<std::string, std::map<std::string, TableEntry>> casinos_;
};

// One table of the catalogue in one currency, as table services.
class CatalogueTable final : public ChipValues {
 public:
  CatalogueTable(const Catalogue& catalogue, std::string casino, std::string table,
                 std::string currency);

  std::vector<double> get_base_units() override;

 private:
  const Catalogue& catalogue_;
  std::string casino_;
  std::string table_;
  std::string currency_;
};

}  // namespace orvanta::simhost

#endif  // ORVANTA_SIMHOST_CATALOGUE_H_
