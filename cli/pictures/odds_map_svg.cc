#include "cli/pictures/odds_map_svg.h"

#include <cmath>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>

#include "base/number_text.h"
#include "simhost/svg_writer.h"

namespace orvanta::cli {

using base::amount_text;
using base::fixed_text;

namespace {

constexpr double kCell = 12;
constexpr double kLeft = 90;
constexpr double kTop = 50;
constexpr double kBottom = 60;
constexpr double kRight = 30;

// From dark red (no chance) through yellow to green (certain).
std::string colour(double chance) {
  const double t = std::fmin(1, std::fmax(0, chance));
  const auto channel = [](double v) { return static_cast<int>(std::lround(255 * v)); };
  const double r = t < 0.5 ? 0.75 + 0.25 * (t / 0.5) : 1 - 0.8 * ((t - 0.5) / 0.5);
  const double g = t < 0.5 ? 0.15 + 0.75 * (t / 0.5) : 0.9 - 0.25 * ((t - 0.5) / 0.5);
  const double b = 0.15;
  return "rgb(" + std::to_string(channel(r)) + "," + std::to_string(channel(g)) + "," +
         std::to_string(channel(b)) + ")";
}

// The contour at `level` through the cell centres, by marching squares:
// in each square of four neighbouring centres, the edges where the chance
// crosses the level are joined.
std::string contour_path(const OddsMap& map, double level) {
  std::ostringstream d;
  const auto x_of = [](double column) { return kLeft + (column + 0.5) * kCell; };
  const auto y_of = [](double row) { return kTop + (row + 0.5) * kCell; };
  for (std::size_t r = 0; r + 1 < map.max_losses.size(); ++r) {
    for (std::size_t c = 0; c + 1 < map.goals.size(); ++c) {
      const double v[4] = {map.cells[r][c].chance, map.cells[r][c + 1].chance,
                           map.cells[r + 1][c + 1].chance, map.cells[r + 1][c].chance};
      const double corner_x[4] = {0, 1, 1, 0};
      const double corner_y[4] = {0, 0, 1, 1};
      double points[4][2];
      int found = 0;
      for (int e = 0; e < 4; ++e) {
        const int a = e;
        const int b = (e + 1) % 4;
        if ((v[a] < level) == (v[b] < level)) continue;
        const double t = (level - v[a]) / (v[b] - v[a]);
        points[found][0] = corner_x[a] + t * (corner_x[b] - corner_x[a]);
        points[found][1] = corner_y[a] + t * (corner_y[b] - corner_y[a]);
        ++found;
      }
      for (int s = 0; s + 1 < found; s += 2) {
        d << 'M' << fixed_text(x_of(static_cast<double>(c) + points[s][0]), 1) << ','
          << fixed_text(y_of(static_cast<double>(r) + points[s][1]), 1) << 'L'
          << fixed_text(x_of(static_cast<double>(c) + points[s + 1][0]), 1) << ','
          << fixed_text(y_of(static_cast<double>(r) + points[s + 1][1]), 1);
      }
    }
  }
  return d.str();
}

// One cell per goal and loss limit, its chance and expected loss on hover.
void draw_cells(simhost::SvgWriter& svg, const OddsMap& map) {
  svg.open("g", {{"class", "cells"}}).line_end();
  for (std::size_t r = 0; r < map.max_losses.size(); ++r) {
    for (std::size_t c = 0; c < map.goals.size(); ++c) {
      const OddsMapCell& cell = map.cells[r][c];
      svg.open("rect", {{"class", "cell"},
                        {"x", fixed_text(kLeft + static_cast<double>(c) * kCell, 1)},
                        {"y", fixed_text(kTop + static_cast<double>(r) * kCell, 1)},
                        {"width", fixed_text(kCell, 0)},
                        {"height", fixed_text(kCell, 0)},
                        {"fill", colour(cell.chance)},
                        {"data-chance", fixed_text(cell.chance, 6)}})
          .element("title", {},
                   "goal " + amount_text(map.goals[c]) + ", loss limit " +
                       amount_text(map.max_losses[r]) + ": goal reached " +
                       fixed_text(100 * cell.chance, 2) + " %, expected loss " +
                       fixed_text(cell.expected_loss, 2))
          .close("rect")
          .line_end();
    }
  }
  svg.close("g").line_end();
}

// The names of the axes and the goals and loss limits at their ends.
void draw_axis_names(simhost::SvgWriter& svg, const OddsMap& map) {
  const double grid_bottom = kTop + static_cast<double>(map.max_losses.size()) * kCell;
  const double grid_right = kLeft + static_cast<double>(map.goals.size()) * kCell;
  svg.element("text",
              {{"x", fixed_text((kLeft + grid_right) / 2, 0)},
               {"y", fixed_text(grid_bottom + 40, 0)},
               {"text-anchor", "middle"}},
              "goal")
      .line_end();
  svg.element("text", {{"x", fixed_text(kLeft, 0)}, {"y", fixed_text(grid_bottom + 16, 0)}},
              amount_text(map.goals.front()))
      .line_end();
  svg.element("text",
              {{"x", fixed_text(grid_right, 0)},
               {"y", fixed_text(grid_bottom + 16, 0)},
               {"text-anchor", "end"}},
              amount_text(map.goals.back()))
      .line_end();
  svg.element("text", {{"x", "10"}, {"y", fixed_text((kTop + grid_bottom) / 2, 0)}}, "loss limit")
      .line_end();
  svg.element(
         "text",
         {{"x", fixed_text(kLeft - 6, 0)}, {"y", fixed_text(kTop + 10, 0)}, {"text-anchor", "end"}},
         amount_text(map.max_losses.front()))
      .line_end();
  svg.element("text",
              {{"x", fixed_text(kLeft - 6, 0)},
               {"y", fixed_text(grid_bottom, 0)},
               {"text-anchor", "end"}},
              amount_text(map.max_losses.back()))
      .line_end();
}

}  // namespace

std::string odds_map_svg(const OddsMap& map) {
  const std::size_t columns = map.goals.size();
  const std::size_t rows = map.max_losses.size();
  if (columns < 2 || rows < 2 || map.cells.size() != rows) {
    throw std::invalid_argument(
        "an odds map needs at least 2 goals and 2 loss limits, and a row "
        "of cells for each loss limit");
  }
  for (const auto& row : map.cells) {
    if (row.size() != columns) {
      throw std::invalid_argument("an odds map needs one cell per goal in every row");
    }
  }
  const std::string width = fixed_text(kLeft + static_cast<double>(columns) * kCell + kRight, 0);
  const std::string height = fixed_text(kTop + static_cast<double>(rows) * kCell + kBottom, 0);
  simhost::SvgWriter svg;
  svg.open("svg", {{"xmlns", "http://www.w3.org/2000/svg"},
                   {"width", width},
                   {"height", height},
                   {"viewBox", "0 0 " + width + " " + height},
                   {"font-family", "sans-serif"},
                   {"font-size", "11"}})
      .line_end();
  svg.element("title", {}, map.title).line_end();
  svg.empty("rect", {{"width", "100%"}, {"height", "100%"}, {"fill", "white"}}).line_end();
  svg.element("text", {{"x", fixed_text(kLeft, 0)}, {"y", "20"}, {"font-size", "14"}}, map.title)
      .line_end();
  draw_cells(svg, map);
  for (const double level : kContourChances) {
    const std::string d = contour_path(map, level);
    if (d.empty()) continue;
    svg.open("path", {{"class", "contour"},
                      {"fill", "none"},
                      {"stroke", "black"},
                      {"stroke-width", "1"},
                      {"d", d}})
        .element("title", {}, "goal reached " + fixed_text(100 * level, 0) + " %")
        .close("path")
        .line_end();
  }
  draw_axis_names(svg, map);
  svg.close("svg").line_end();
  return std::move(svg).svg();
}

}  // namespace orvanta::cli
