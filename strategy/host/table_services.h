// The host's table services for one casino table in one currency.
//
// The host's operations take the casino, the table, the currency and the
// host's version value along with what varies. Those four are the host's own
// values and must reach it unchanged, so the library never holds them: an
// adapter binds them into a TableServices object for one call of an entry
// operation, and the library passes only what varies.

#ifndef ORVANTA_STRATEGY_HOST_TABLE_SERVICES_H_
#define ORVANTA_STRATEGY_HOST_TABLE_SERVICES_H_

#include <vector>

namespace orvanta {

class TableServices {
 public:
  virtual ~TableServices() = default;

  // The table's chip values in the host's order. The library reports a
  // chosen chip by its position as well as its value, so that an adapter
  // can hand back the host's own object.
  virtual std::vector<double> get_base_units() = 0;
};

}  // namespace orvanta

#endif  // ORVANTA_STRATEGY_HOST_TABLE_SERVICES_H_
