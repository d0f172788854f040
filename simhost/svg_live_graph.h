// The embedded host's live statistics window: it keeps what it is given and,
// when the run hands it over (run()), draws the balance curve over the rounds
// as an SVG chart and returns at once. The x values the run hands over are
// its settled rounds so far (the host's "spin numbers"), so the axis under
// the chart counts rounds.
//
// The chart has a balance panel and, under it, a stake panel. Its title
// names the run's outcome (when the factory can learn it) and the final
// balance; the line under it the latest label, the rounds the curve holds
// (each point after the first) and the pauses; its axes name the
// currency. The balance range follows the curve:
// the start balance is always drawn, the goal balance and the loss floor as
// lines while they lie near the curve (within half its height), else as a
// note at the panel's edge saying where they are. Marks show where pauses
// began (a "Pause: " label after another) and where the run ended (run()).
// Windows are kept by their factory, so what a run showed can be read after
// the run has let its window go. Given the chance of the goal now, the chart
// has a third panel under the stake: that chance in percent by round, with
// the chance at the start as a line, or why it is not computed.
//
// Memory stays bounded at any length. The latest kKeptUpdates updates'
// labels, stakes and lengths are kept, with the count of all, and only the
// latest curve, thinned (curve_thinning.h) to each column's lowest and
// highest point; each column also keeps the highest stake shown and the
// pauses begun while the curve ended in it. For the same reason the window
// looks at a new curve only where the kept one ends: when the new curve has
// the same point there, the points before it are taken as they were, and
// only the points after it are added (a countdown repeating the curve costs
// nothing). A caller that changes earlier points must change that point
// too; the live run only ever appends.

#ifndef ORVANTA_SIMHOST_SVG_LIVE_GRAPH_H_
#define ORVANTA_SIMHOST_SVG_LIVE_GRAPH_H_

#include <cstddef>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "simhost/curve_thinning.h"
#include "strategy/host/live_graph.h"

namespace orvanta::simhost {

inline constexpr std::size_t kKeptUpdates = 1000;

struct GraphUpdate {
  std::string label;
  std::size_t points;  // the length of the curve it carried
  double stake;
};

// What one window was told and what it drew: the latest curve, thinned,
// and the rest.
struct GraphWindow : ThinnedCurve {
  std::string title;
  std::string name;
  std::string icon_path;
  double initial_balance = 0;
  std::deque<GraphUpdate> updates;  // the latest kKeptUpdates
  long long update_count = 0;
  long long pauses = 0;   // pauses begun on the latest curve
  bool in_pause = false;  // the latest label is a pause's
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

// The chance of the goal now, in percent, by round (0 for the start),
// thinned as the balance curve is; `not_computed` says why it is missing
// (from the start, or from where it was dropped), empty while it is known.
struct ChanceNowCurve {
  std::optional<double> at_start;
  ThinnedCurve points;  // spins: rounds; balances: percents
  std::string not_computed;
};

// What the chart says besides the curve: the currency on its axes, the
// run's outcome for the title, asked at run() (nothing: not known), and
// the chance of the goal now, read at run() (none: no panel for it).
struct ChartText {
  std::string currency;
  std::function<std::optional<std::string>()> outcome;
  std::shared_ptr<const ChanceNowCurve> chance_now = nullptr;
};

// The lines of a run with these amounts, as the host shows money: the goal
// balance and the loss floor from the amounts rounded to two decimals, each
// rounded again; no line where it is not finite (no goal, no loss limit).
ChartLines chart_lines_for_run(double initial_balance, double goal, double max_loss);

// The chart of the window's latest curve and update (an empty chart with its
// lines before any update); `outcome` goes in the title, and the end mark is
// drawn once the window has been run; with `chance_now`, its panel too.
std::string balance_chart_svg(const GraphWindow& window, const ChartLines& lines,
                              const std::string& currency = {},
                              const std::optional<std::string>& outcome = std::nullopt,
                              const ChanceNowCurve* chance_now = nullptr);

class SvgLiveGraph final : public LiveGraph {
 public:
  // `out_dir` empty: the chart is kept in memory only.
  SvgLiveGraph(std::shared_ptr<GraphWindow> window, ChartLines lines, ChartText text,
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
  ChartText text_;
  std::filesystem::path out_dir_;
};

class SvgLiveGraphFactory final : public LiveGraphFactory {
 public:
  explicit SvgLiveGraphFactory(std::filesystem::path out_dir = {}, ChartLines lines = {},
                               ChartText text = {})
      : out_dir_(std::move(out_dir)), lines_(lines), text_(std::move(text)) {}

  std::unique_ptr<LiveGraph> create(std::string_view title, std::string_view name,
                                    std::string_view icon_path, double initial_balance) override;

  // Every window made, in order.
  const std::vector<std::shared_ptr<const GraphWindow>>& windows() const { return windows_; }

 private:
  std::filesystem::path out_dir_;
  ChartLines lines_;
  ChartText text_;
  std::vector<std::shared_ptr<const GraphWindow>> windows_;
};

}  // namespace orvanta::simhost

#endif  // ORVANTA_SIMHOST_SVG_LIVE_GRAPH_H_
