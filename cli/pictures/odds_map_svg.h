// The odds map as a picture: an SVG heatmap of the chance that a run
// reaches its goal over a grid of goals (across) and loss limits (down).
// It has a title (wrapped, never clipped), ticks and amounts on both axes
// with the currency when it is known, a colour legend, contour lines at a
// few chances with their chance written on them, and each cell's chance and
// expected loss: written in the cell on a grid up to kFiguresUpTo cells
// a side, where the lines break off around them so that no line crosses a
// figure, and on hover (a <title> per cell) always. Cells whose run was refused
// are hatched grey, with a legend entry. A self-contained document, no
// script.

#ifndef ORVANTA_CLI_PICTURES_ODDS_MAP_SVG_H_
#define ORVANTA_CLI_PICTURES_ODDS_MAP_SVG_H_

#include <cstddef>
#include <string>
#include <vector>

namespace orvanta::cli {

struct OddsMapCell {
  double chance;         // of the goal, from 0 to 1
  double expected_loss;  // in the table's currency
  bool refused = false;  // not worked out: its run was too large
};

struct OddsMap {
  std::string title;                            // e.g. the chip, prog and mode
  std::vector<double> goals;                    // across, ascending
  std::vector<double> max_losses;               // down, ascending
  std::vector<std::vector<OddsMapCell>> cells;  // [loss limit][goal]
  std::string currency;                         // the amounts' unit; "" if unknown
  // Where every cell's figures are listed, named under the map; "" for none.
  std::string listing;
};

// The chances at which contour lines are drawn.
inline constexpr double kContourChances[] = {0.1, 0.25, 0.5, 0.75, 0.9};

// The largest number of goals and of loss limits whose cells hold their
// figures in writing.
inline constexpr std::size_t kFiguresUpTo = 12;

// Whether the cells of `map` hold their figures in writing.
bool odds_map_shows_figures(const OddsMap& map);

// Throws std::invalid_argument unless the grid is at least 2 x 2 and cells
// has one row per loss limit and one cell per goal.
std::string odds_map_svg(const OddsMap& map);

}  // namespace orvanta::cli

#endif  // ORVANTA_CLI_PICTURES_ODDS_MAP_SVG_H_
