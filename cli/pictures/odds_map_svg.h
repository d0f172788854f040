// The odds map as a picture: an SVG heatmap of the chance that a run
// reaches its goal over a grid of goals (across) and loss limits (down),
// with contour lines at a few chances and, on hover, each cell's chance and
// expected loss (a <title> per cell). A self-contained document, no script.

#ifndef ORVANTA_CLI_PICTURES_ODDS_MAP_SVG_H_
#define ORVANTA_CLI_PICTURES_ODDS_MAP_SVG_H_

#include <string>
#include <vector>

namespace orvanta::cli {

struct OddsMapCell {
  double chance;         // of the goal, from 0 to 1
  double expected_loss;  // in the table's currency
};

struct OddsMap {
  std::string title;                            // e.g. the chip, prog and mode
  std::vector<double> goals;                    // across, ascending
  std::vector<double> max_losses;               // down, ascending
  std::vector<std::vector<OddsMapCell>> cells;  // [loss limit][goal]
};

// The chances at which contour lines are drawn.
inline constexpr double kContourChances[] = {0.1, 0.25, 0.5, 0.75, 0.9};

// Throws std::invalid_argument unless the grid is at least 2 x 2 and cells
// has one row per loss limit and one cell per goal.
std::string odds_map_svg(const OddsMap& map);

}  // namespace orvanta::cli

#endif  // ORVANTA_CLI_PICTURES_ODDS_MAP_SVG_H_
