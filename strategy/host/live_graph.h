// The host's live statistics window (class LiveGraph of the host's
// Live_Graph service): a label, the current stake and the balance curve.

#ifndef ORVANTA_STRATEGY_HOST_LIVE_GRAPH_H_
#define ORVANTA_STRATEGY_HOST_LIVE_GRAPH_H_

#include <memory>
#include <string_view>
#include <vector>

namespace orvanta {

class LiveGraph {
 public:
  virtual ~LiveGraph() = default;

  // REQUIRES: spins.size() == balances.size().
  virtual void update_graph(std::string_view label, const std::vector<long long>& spins,
                            const std::vector<double>& balances, double stake) = 0;
  // Keeps the window responsive; returns without waiting for the user.
  virtual void keep_alive() = 0;
  // The window's last call; the live run returns when it returns.
  virtual void run() = 0;
};

// The host's class: makes one window per live run.
class LiveGraphFactory {
 public:
  virtual ~LiveGraphFactory() = default;

  virtual std::unique_ptr<LiveGraph> create(std::string_view title, std::string_view name,
                                            std::string_view icon_path, double initial_balance) = 0;
};

}  // namespace orvanta

#endif  // ORVANTA_STRATEGY_HOST_LIVE_GRAPH_H_
