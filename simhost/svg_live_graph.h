// The embedded host's live statistics window: it keeps every update it is
// given and, when the run hands it over (run()), draws the balance curve over
// the spins as an SVG chart and returns at once.
//
// The chart shows the latest update's curve (each update carries the whole
// curve so far), its label and stake, axes with ticks, and horizontal lines
// at the start balance and, when the factory was told them, at the goal
// balance and at the loss floor. Windows are kept by their factory, so what
// a run showed can be read after the run has let its window go.
//
// The latest kKeptUpdates updates' labels, stakes and lengths are kept, with
// the count of all, and only the latest curve, thinned to at most
// kChartPoints points: a run of a thousand rounds with long pauses sends
// hundreds of thousands of updates, each with the whole curve, and a run of
// a million rounds has a million points, more than a chart can show. A
// thinned curve keeps its first point, every stride-th point after it and
// its latest point; the stride doubles whenever the points would pass
// kChartPoints. For the same reason the
// window looks at a new curve only where the kept one ends: when the new
// curve has the same point there, the points before it are taken as they
// were, and only the points after it are added (a countdown repeating the
// curve costs nothing). A caller that changes earlier points must change
// that point too; the live run only ever appends.

#ifndef ORVANTA_SIMHOST_SVG_LIVE_GRAPH_H_
#define ORVANTA_SIMHOST_SVG_LIVE_GRAPH_H_

#include <cstddef>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "strategy/host/live_graph.h"

namespace orvanta::simhost {

inline constexpr std::size_t kKeptUpdates = 1000;
inline constexpr std::size_t kChartPoints = 2000;

struct GraphUpdate {
  std::string label;
  std::size_t points;  // the length of the curve it carried
  double stake;
};

// What one window was told and what it drew.
struct GraphWindow {
  std::string title;
  std::string name;
  std::string icon_path;
  double initial_balance = 0;
  std::deque<GraphUpdate> updates;  // the latest kKeptUpdates
  long long update_count = 0;
  std::vector<long long> spins;  // the latest curve, thinned
  std::vector<double> balances;
  std::size_t curve_length = 0;  // the points of the latest curve, before thinning
  std::size_t stride = 1;        // between the kept points but the latest
  long long keep_alives = 0;
  int runs = 0;
  std::string svg;             // the chart, drawn at run()
  std::filesystem::path file;  // where it went; empty when kept in memory only
};

// The levels drawn besides the start balance.
struct ChartLines {
  std::optional<double> goal_balance;  // initial balance + goal
  std::optional<double> loss_floor;    // initial balance - loss limit
};

// The lines of a run with these amounts, as the host shows money: the goal
// balance and the loss floor from the amounts rounded to two decimals, each
// rounded again; no line where it is not finite (no goal, no loss limit).
ChartLines chart_lines_for_run(double initial_balance, double goal, double max_loss);

// The chart of the window's latest curve and update (an empty chart with its
// lines before any update).
std::string balance_chart_svg(const GraphWindow& window, const ChartLines& lines);

class SvgLiveGraph final : public LiveGraph {
 public:
  // `out_dir` empty: the chart is kept in memory only.
  SvgLiveGraph(std::shared_ptr<GraphWindow> window, ChartLines lines,
               std::filesystem::path out_dir);

  // Throws std::invalid_argument when the two sequences differ in length.
  void update_graph(std::string_view label, const std::vector<long long>& spins,
                    const std::vector<double>& balances, double stake) override;
  void keep_alive() override;
  // Draws the chart and writes it to live-stats-N.svg (the first free N) in
  // the output folder; a later run() redraws into the same file.
  void run() override;

 private:
  std::shared_ptr<GraphWindow> window_;
  ChartLines lines_;
  std::filesystem::path out_dir_;
};

class SvgLiveGraphFactory final : public LiveGraphFactory {
 public:
  explicit SvgLiveGraphFactory(std::filesystem::path out_dir = {}, ChartLines lines = {})
      : out_dir_(std::move(out_dir)), lines_(lines) {}

  std::unique_ptr<LiveGraph> create(std::string_view title, std::string_view name,
                                    std::string_view icon_path, double initial_balance) override;

  // Every window made, in order.
  const std::vector<std::shared_ptr<const GraphWindow>>& windows() const { return windows_; }

 private:
  std::filesystem::path out_dir_;
  ChartLines lines_;
  std::vector<std::shared_ptr<const GraphWindow>> windows_;
};

}  // namespace orvanta::simhost

#endif  // ORVANTA_SIMHOST_SVG_LIVE_GRAPH_H_
