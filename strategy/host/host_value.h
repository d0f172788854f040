// A value of the host's that the library only carries from one host call to
// another (a chip object of find_best_combination, the duration text of
// format_time). The library never looks inside; an adapter wraps the host's
// own object so that the host gets back the very object it gave.

#ifndef ORVANTA_STRATEGY_HOST_HOST_VALUE_H_
#define ORVANTA_STRATEGY_HOST_HOST_VALUE_H_

#include <memory>

namespace orvanta {

class HostValue {
 public:
  virtual ~HostValue() = default;
};

using HostValuePtr = std::shared_ptr<const HostValue>;

}  // namespace orvanta

#endif  // ORVANTA_STRATEGY_HOST_HOST_VALUE_H_
