#include "cli/pictures/odds_map_svg.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "base/number_text.h"
#include "simhost/axis_ticks.h"
#include "simhost/svg_writer.h"

namespace orvanta::cli {

using base::amount_text;
using base::fixed_text;

namespace {

constexpr double kLeft = 100;         // room for the loss limits and their name
constexpr double kLegendWidth = 190;  // the colour legend right of the grid
constexpr double kBottom = 76;        // the goals, their name and the note
constexpr double kLeastWidth = 560;
constexpr double kTitleSize = 14;
constexpr double kTitleLine = 18;
constexpr double kFigureSize = 11;  // of the figures written in the cells
// A generous width of a character of the title's font, in its size: a
// wrapped title never runs past the picture.
constexpr double kCharWidth = 0.6;

// The viridis scale, perceptually uniform and read alike by people with
// red-green colour blindness: dark blue (no chance) through green to
// yellow (certain), at nine even stops; linear between them, so that a
// gradient with the same stops draws it exactly.
constexpr int kScaleStops[][3] = {{68, 1, 84},    {71, 44, 122},  {59, 81, 139},
                                  {44, 113, 142}, {33, 144, 141}, {39, 173, 129},
                                  {92, 200, 99},  {170, 220, 50}, {253, 231, 37}};
constexpr std::size_t kScaleSteps = std::size(kScaleStops) - 1;

std::string colour(double chance) {
  const double t = std::fmin(1, std::fmax(0, chance)) * kScaleSteps;
  const auto low = std::min(static_cast<std::size_t>(t), kScaleSteps - 1);
  const double f = t - static_cast<double>(low);
  std::string text = "rgb(";
  for (int k = 0; k < 3; ++k) {
    const double v = kScaleStops[low][k] + f * (kScaleStops[low + 1][k] - kScaleStops[low][k]);
    text += std::to_string(std::lround(v)) + (k < 2 ? "," : ")");
  }
  return text;
}

// The ink that reads on a cell of this chance: white on the dark half.
const char* ink_on(double chance) { return chance < 0.55 ? "white" : "black"; }

std::string px(double value) { return fixed_text(value, 1); }

// The chance in a short form: "61.2 %".
std::string chance_text(double chance, int decimals) {
  return fixed_text(100 * chance, decimals) + " %";
}

// An expected loss as written in its cell: "1,234.56".
std::string loss_text(double loss) { return base::grouped_text(loss, 2); }

// A generous width of a character, in its font's size: as wide as the
// widest common sans-serif face draws it in bold (a digit 0.70, "%" 1.01).
double char_width(char c) {
  switch (c) {
    case '.':
    case ',':
      return 0.40;
    case ' ':
      return 0.36;
    case '-':
      return 0.43;
    case '%':
      return 1.01;
    default:
      return 0.72;
  }
}

// A generous width of a text in pixels, at `size`.
double text_width(const std::string& text, double size) {
  double width = 0;
  for (const char c : text) width += char_width(c) * size;
  return width;
}

// Tick amounts of an axis and where they sit (in cells): every amount of a
// small grid, round amounts (1, 2 or 5 times a power of ten) on a large one.
struct Tick {
  double at;  // in cells, from the first cell's centre
  std::string text;
};

std::vector<Tick> ticks(const std::vector<double>& amounts, std::size_t most_ticks) {
  std::vector<Tick> found;
  // Each axis decides for itself: a map of 5 goals and 40 loss limits names every goal but only
  // round loss limits.
  if (amounts.size() <= kFiguresUpTo) {
    for (std::size_t i = 0; i < amounts.size(); ++i) {
      found.push_back({static_cast<double>(i), base::grouped_text(amounts[i], 2)});
    }
    return found;
  }
  // The amounts must ascend, and the last must exceed the first, since their difference is a
  // divisor below.
  const double first = amounts.front();
  const double last = amounts.back();
  const double raw = (last - first) / static_cast<double>(most_ticks);
  const double step = simhost::round_tick_step(raw);
  const int decimals = simhost::tick_decimals(step);
  const double span = static_cast<double>(amounts.size() - 1);
  // Counting whole steps avoids the error that adding up step would gather. The slack of 1e-9
  // keeps ticks at both ends: a quotient of 3.0000000000000004 would otherwise round up to 4, and
  // 3 * 0.1 would exceed a last amount of 0.3.
  for (auto k = static_cast<long long>(std::ceil(first / step - 1e-9));
       static_cast<double>(k) * step <= last + 1e-9 * step; ++k) {
    const double value = static_cast<double>(k) * step;
    // Places the amount in proportion between the first and last centre, which fits cells whose
    // amounts are evenly spaced. For 21 goals from 100 to 300, an amount of 150 lies at 50 / 200 *
    // 20 = 5, the sixth column.
    found.push_back({(value - first) / (last - first) * span, base::grouped_text(value, decimals)});
  }
  return found;
}

// The side of a cell that holds its figures: 52 px, or wider where the
// widest figure or goal's amount needs it, so that neither reaches past
// its cell.
double figure_cell(const OddsMap& map) {
  double widest = text_width("100.0 %", kFigureSize);
  for (const auto& row : map.cells) {
    for (const OddsMapCell& cell : row) {
      widest = std::max(widest, text_width(loss_text(cell.expected_loss), kFigureSize));
    }
  }
  for (const Tick& t : ticks(map.goals, 8)) widest = std::max(widest, text_width(t.text, 11));
  return std::max(52.0, std::ceil(widest + 8));
}

// Where everything goes, from the size of the grid and the title.
struct Layout {
  double cell;
  double top;
  double width;
  double height;
  double grid_width;
  double grid_height;
  double bar_height;  // the legend's colour bar
  double rows;        // loss limits: the first at the bottom, growing upwards
  double note_y;      // the note under the grid and under the legend
  std::vector<std::string> title_lines;

  double x_of(double column) const { return kLeft + (column + 0.5) * cell; }
  double y_of(double row) const { return top + (rows - 1 - row + 0.5) * cell; }
  // The top edge of the cell of row `row`.
  double top_of(std::size_t row) const { return y_of(static_cast<double>(row)) - cell / 2; }
};

// The title in lines of at most `room` characters, broken at spaces.
std::vector<std::string> wrap(const std::string& title, std::size_t room) {
  std::vector<std::string> lines;
  std::istringstream words(title);
  std::string word;
  std::string line;
  // Reading by words drops line breaks and repeated spaces, so the joined lines have single
  // spaces.
  while (words >> word) {
    // The 1 is the space before the word: with room for 10, "goal" and "chances" would take 4 + 1
    // + 7 = 12 and so are parted. size() counts bytes, so a title with multi-byte characters wraps
    // earlier than it needs to.
    if (!line.empty() && line.size() + 1 + word.size() > room) {
      lines.push_back(line);
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
  }
  // An empty title still gives one empty line, so the layout has a title line in every case.
  if (!line.empty() || lines.empty()) lines.push_back(line);
  return lines;
}

// Whether a cell of the map was refused.
bool any_refused(const OddsMap& map) {
  return std::any_of(map.cells.begin(), map.cells.end(), [](const auto& row) {
    return std::any_of(row.begin(), row.end(), [](const OddsMapCell& c) { return c.refused; });
  });
}

Layout layout_of(const OddsMap& map) {
  Layout l{};
  const std::size_t most = std::max(map.goals.size(), map.max_losses.size());
  l.cell = odds_map_shows_figures(map)
               ? figure_cell(map)
               : std::clamp(std::floor(600 / static_cast<double>(most)), 6.0, 24.0);
  l.grid_width = static_cast<double>(map.goals.size()) * l.cell;
  l.grid_height = static_cast<double>(map.max_losses.size()) * l.cell;
  l.rows = static_cast<double>(map.max_losses.size());
  l.width = std::max(kLeastWidth, kLeft + l.grid_width + kLegendWidth);
  const auto room = static_cast<std::size_t>((l.width - 20) / (kCharWidth * kTitleSize));
  l.title_lines = wrap(map.title, std::max<std::size_t>(room, 10));
  // As many lines, as even as they come: no word left alone on the last.
  for (std::size_t narrower = std::max<std::size_t>(room, 10) - 1; narrower >= 10; --narrower) {
    std::vector<std::string> lines = wrap(map.title, narrower);
    if (lines.size() != l.title_lines.size()) break;
    l.title_lines = std::move(lines);
  }
  l.top = 14 + kTitleLine * static_cast<double>(l.title_lines.size()) + 14;
  // Room for every chance named on the bar, 10 % apart at least 20 px.
  l.bar_height = std::clamp(l.grid_height, 200.0, 320.0);
  // Under the bar, the three lines that say what the contours are and, when
  // there are refused cells, their hatching and its two lines.
  const double legend_height = l.bar_height + (any_refused(map) ? 100 : 64);
  l.note_y = std::max(l.top + l.grid_height + 58, l.top + legend_height + 16);
  const double note_height = map.listing.empty() ? 14 : 28;
  l.height = std::max(l.top + l.grid_height + kBottom, l.note_y + note_height);
  return l;
}

// A text written in a cell: where its middle and baseline are, its size
// and weight.
struct CellText {
  double x;         // the middle
  double baseline;  // y
  double size;
  bool bold;
  const char* ink;  // its colour; none for the black of a refused cell
  std::string text;
};

// The texts written in the cells of a grid that shows its figures: each
// cell's chance (bold) over its expected loss, or that it was refused; none
// on a larger grid.
std::vector<CellText> cell_texts(const OddsMap& map, const Layout& l) {
  std::vector<CellText> texts;
  if (!odds_map_shows_figures(map)) return texts;
  for (std::size_t r = 0; r < map.max_losses.size(); ++r) {
    for (std::size_t c = 0; c < map.goals.size(); ++c) {
      const OddsMapCell& cell = map.cells[r][c];
      const double x = l.x_of(static_cast<double>(c));
      const double y = l.y_of(static_cast<double>(r));
      if (cell.refused) {
        texts.push_back({x, y + 4, kFigureSize, false, nullptr, "refused"});
        continue;
      }
      const char* ink = ink_on(cell.chance);
      texts.push_back({x, y - 2, kFigureSize, true, ink, chance_text(cell.chance, 1)});
      texts.push_back({x, y + 12, kFigureSize, false, ink, loss_text(cell.expected_loss)});
    }
  }
  return texts;
}

// A rectangle of the picture, in pixels.
struct Box {
  double left, top, right, bottom;
};

// The room a cell's text takes, with a margin that keeps the contour lines
// visibly clear of it.
Box box_of(const CellText& t) {
  constexpr double kMargin = 2;
  const double width = text_width(t.text, t.size);
  return {t.x - width / 2 - kMargin, t.baseline - 0.78 * t.size - kMargin,
          t.x + width / 2 + kMargin, t.baseline + 0.24 * t.size + kMargin};
}

// One piece of a contour line, in cell centres.
struct Segment {
  double x0, y0, x1, y1;
};

// The contour at `level` through the cell centres, by marching squares: in
// each square of four neighbouring centres, the edges where the chance
// crosses the level are joined. A square with a refused corner has none.
std::vector<Segment> contour(const OddsMap& map, double level) {
  std::vector<Segment> segments;
  // Each step takes the square between rows r and r + 1 and columns c and c + 1, so both loops
  // stop one short of the last centre.
  for (std::size_t r = 0; r + 1 < map.max_losses.size(); ++r) {
    for (std::size_t c = 0; c + 1 < map.goals.size(); ++c) {
      // The corners go round the square from the top left: right, down, left. corner_x and
      // corner_y use the same order, and edge e joins corner e to the next one, so the three lists
      // can only change together.
      const OddsMapCell* corner[4] = {&map.cells[r][c], &map.cells[r][c + 1],
                                      &map.cells[r + 1][c + 1], &map.cells[r + 1][c]};
      // A refused cell has no worked out chance, so a line interpolated from it would mean
      // nothing.
      if (std::any_of(corner, corner + 4, [](const OddsMapCell* k) { return k->refused; })) {
        continue;
      }
      const double v[4] = {corner[0]->chance, corner[1]->chance, corner[2]->chance,
                           corner[3]->chance};
      const double corner_x[4] = {0, 1, 1, 0};
      const double corner_y[4] = {0, 0, 1, 1};
      double points[4][2];
      int found = 0;
      for (int e = 0; e < 4; ++e) {
        const int a = e;
        const int b = (e + 1) % 4;
        // A corner exactly at the level counts as above it. Passing this test means the two
        // chances differ, so the division below is never by zero and t stays within 0 to 1.
        if ((v[a] < level) == (v[b] < level)) continue;
        // For a level of 0.5 between chances of 0.4 and 0.8, t is 0.25. On the bottom edge, which
        // runs from right to left, the point then lies at c + 1 - 0.25 = c + 0.75.
        const double t = (level - v[a]) / (v[b] - v[a]);
        points[found][0] = static_cast<double>(c) + corner_x[a] + t * (corner_x[b] - corner_x[a]);
        points[found][1] = static_cast<double>(r) + corner_y[a] + t * (corner_y[b] - corner_y[a]);
        ++found;
      }
      // Going once round the square, the crossings come in an even number: none, two or four. Four
      // occur when opposite corners lie on the same side; the pairs then cut off the top right and
      // the bottom left corner, a fixed choice between two possible drawings.
      for (int s = 0; s + 1 < found; s += 2) {
        segments.push_back({points[s][0], points[s][1], points[s + 1][0], points[s + 1][1]});
      }
    }
  }
  return segments;
}

// The part of the segment from a to b (0 to 1 along it) inside `box`, by
// Liang and Barsky's clipping; empty (from >= to) when it misses the box.
std::pair<double, double> inside_part(double ax, double ay, double bx, double by, const Box& box) {
  double from = 0;
  double to = 1;
  const double p[4] = {ax - bx, bx - ax, ay - by, by - ay};
  const double q[4] = {ax - box.left, box.right - ax, ay - box.top, box.bottom - ay};
  for (int k = 0; k < 4; ++k) {
    if (p[k] == 0) {
      if (q[k] < 0) return {1, 0};  // along this edge, outside it
      continue;
    }
    const double t = q[k] / p[k];
    if (p[k] < 0) {
      from = std::max(from, t);
    } else {
      to = std::min(to, t);
    }
  }
  return {from, to};
}

// The contour as a path, in pixels, broken where it would cross a text of
// a cell: the figures stay whole, and the line resumes beyond them.
std::string path_of(const Layout& l, const std::vector<Segment>& segments,
                    const std::vector<Box>& keep_clear) {
  std::string d;
  for (const Segment& s : segments) {
    const double ax = l.x_of(s.x0);
    const double ay = l.y_of(s.y0);
    const double bx = l.x_of(s.x1);
    const double by = l.y_of(s.y1);
    std::vector<std::pair<double, double>> hidden;
    for (const Box& box : keep_clear) {
      const auto part = inside_part(ax, ay, bx, by, box);
      if (part.first < part.second) hidden.push_back(part);
    }
    std::sort(hidden.begin(), hidden.end());
    const double length = std::hypot(bx - ax, by - ay);
    double from = 0;
    const auto piece = [&](double to) {
      // A stub shorter than a pixel would read as a speck.
      if ((to - from) * length < 1) return;
      d += 'M' + px(ax + from * (bx - ax)) + ',' + px(ay + from * (by - ay)) + 'L' +
           px(ax + to * (bx - ax)) + ',' + px(ay + to * (by - ay));
    };
    for (const auto& [start, end] : hidden) {
      if (start > from) piece(start);
      from = std::max(from, end);
    }
    if (from < 1) piece(1);
  }
  return d;
}

std::string with_unit(const std::string& name, const std::string& currency) {
  return currency.empty() ? name : name + " (" + currency + ")";
}

// The fill patterns: the legend's scale and the hatching of a refused cell.
void draw_defs(simhost::SvgWriter& svg) {
  svg.open("defs").line_end();
  svg.open("linearGradient",
           {{"id", "chance-scale"}, {"x1", "0"}, {"y1", "1"}, {"x2", "0"}, {"y2", "0"}});
  for (std::size_t k = 0; k <= kScaleSteps; ++k) {
    const double at = static_cast<double>(k) / kScaleSteps;
    svg.empty("stop", {{"offset", fixed_text(at, 3)}, {"stop-color", colour(at)}});
  }
  svg.close("linearGradient").line_end();
  svg.open("pattern", {{"id", "refused-hatch"},
                       {"width", "6"},
                       {"height", "6"},
                       {"patternUnits", "userSpaceOnUse"}})
      .empty("rect", {{"width", "6"}, {"height", "6"}, {"fill", "rgb(215,215,215)"}})
      .empty("path", {{"d", "M0,6L6,0M-1,1L1,-1M5,7L7,5"},
                      {"stroke", "rgb(120,120,120)"},
                      {"stroke-width", "1"}})
      .close("pattern")
      .line_end();
  svg.close("defs").line_end();
}

// One cell per goal and loss limit, its figures on hover and, on a small
// grid, written in it.
void draw_cells(simhost::SvgWriter& svg, const OddsMap& map, const Layout& l) {
  const bool figures = odds_map_shows_figures(map);
  svg.open("g", {{"class", "cells"}}).line_end();
  for (std::size_t r = 0; r < map.max_losses.size(); ++r) {
    for (std::size_t c = 0; c < map.goals.size(); ++c) {
      const OddsMapCell& cell = map.cells[r][c];
      const std::string where =
          "goal " + amount_text(map.goals[c]) + ", loss limit " + amount_text(map.max_losses[r]);
      const std::string x = px(kLeft + static_cast<double>(c) * l.cell);
      const std::string y = px(l.top_of(r));
      const std::string side = px(l.cell);
      if (cell.refused) {
        svg.open("rect", {{"class", "cell refused"},
                          {"x", x},
                          {"y", y},
                          {"width", side},
                          {"height", side},
                          {"fill", "url(#refused-hatch)"}})
            .element("title", {}, where + ": refused, its run has too many states")
            .close("rect")
            .line_end();
        continue;
      }
      svg.open("rect", {{"class", "cell"},
                        {"x", x},
                        {"y", y},
                        {"width", side},
                        {"height", side},
                        {"fill", colour(cell.chance)},
                        {"data-chance", fixed_text(cell.chance, 6)}})
          .element("title", {},
                   where + ": goal reached " + fixed_text(100 * cell.chance, 2) +
                       " %, expected loss " + fixed_text(cell.expected_loss, 2))
          .close("rect")
          .line_end();
    }
  }
  svg.close("g").line_end();
  if (!figures) return;
  // The figures let the pointer through to their cell, whose title shows
  // on hover.
  svg.open("g", {{"class", "cell-figures"},
                 {"text-anchor", "middle"},
                 {"font-size", fixed_text(kFigureSize, 0)},
                 {"pointer-events", "none"}})
      .line_end();
  for (const CellText& t : cell_texts(map, l)) {
    if (t.ink == nullptr) {
      svg.element("text", {{"x", px(t.x)}, {"y", px(t.baseline)}}, t.text).line_end();
    } else if (t.bold) {
      svg.element("text",
                  {{"x", px(t.x)}, {"y", px(t.baseline)}, {"fill", t.ink}, {"font-weight", "bold"}},
                  t.text);
    } else {
      svg.element("text", {{"x", px(t.x)}, {"y", px(t.baseline)}, {"fill", t.ink}}, t.text)
          .line_end();
    }
  }
  svg.close("g").line_end();
}

// Where a contour's name goes, in cell centres: where the line passes
// nearest the middle of the grid; on a grid whose cells hold figures, where
// it crosses the border between two rows, which no cell's figures reach.
std::pair<double, double> label_place(const std::vector<Segment>& segments, bool figures,
                                      double middle_x, double middle_y) {
  std::vector<std::pair<double, double>> places;
  for (const Segment& s : segments) {
    if (!figures) {
      places.emplace_back((s.x0 + s.x1) / 2, (s.y0 + s.y1) / 2);
      continue;
    }
    const double low = std::min(s.y0, s.y1);
    const double high = std::max(s.y0, s.y1);
    for (double border = std::ceil(low - 0.5) + 0.5; border <= high; border += 1) {
      if (border <= low || s.y1 == s.y0) continue;
      places.emplace_back(s.x0 + (border - s.y0) / (s.y1 - s.y0) * (s.x1 - s.x0), border);
    }
  }
  if (places.empty()) {
    // A line that crosses no border (it turns within half a row): the
    // nearest border, beside the line's end closest to it.
    const Segment& s = segments.front();
    const auto border_of = [](double y) { return std::round(y - 0.5) + 0.5; };
    const bool first = std::fabs(s.y0 - border_of(s.y0)) <= std::fabs(s.y1 - border_of(s.y1));
    return first ? std::pair{s.x0, border_of(s.y0)} : std::pair{s.x1, border_of(s.y1)};
  }
  return *std::min_element(places.begin(), places.end(), [&](const auto& a, const auto& b) {
    return std::hypot(a.first - middle_x, a.second - middle_y) <
           std::hypot(b.first - middle_x, b.second - middle_y);
  });
}

// The contour lines, each with its chance written on it (label_place), on
// a white halo.
void draw_contours(simhost::SvgWriter& svg, const OddsMap& map, const Layout& l) {
  const double middle_x = (static_cast<double>(map.goals.size()) - 1) / 2;
  const double middle_y = (static_cast<double>(map.max_losses.size()) - 1) / 2;
  const bool figures = odds_map_shows_figures(map);
  std::vector<Box> keep_clear;
  for (const CellText& t : cell_texts(map, l)) keep_clear.push_back(box_of(t));
  for (const double level : kContourChances) {
    const std::vector<Segment> segments = contour(map, level);
    if (segments.empty()) continue;
    const std::string name = "goal reached " + fixed_text(100 * level, 0) + " %";
    // Black on a white halo: seen on the dark end of the scale as on the light.
    const std::string d = path_of(l, segments, keep_clear);
    svg.empty("path", {{"class", "contour-halo"},
                       {"fill", "none"},
                       {"stroke", "white"},
                       {"stroke-opacity", "0.7"},
                       {"stroke-width", "3"},
                       {"d", d}});
    svg.open("path", {{"class", "contour"},
                      {"fill", "none"},
                      {"stroke", "black"},
                      {"stroke-width", "1"},
                      {"d", d}})
        .element("title", {}, name)
        .close("path")
        .line_end();
    const auto [at_x, at_y] = label_place(segments, figures, middle_x, middle_y);
    svg.element("text",
                {{"class", "contour-label"},
                 {"x", px(l.x_of(at_x))},
                 {"y", px(l.y_of(at_y) + 3.5)},
                 {"text-anchor", "middle"},
                 {"font-size", "10"},
                 {"stroke", "white"},
                 {"stroke-width", "3"},
                 {"paint-order", "stroke"},
                 {"pointer-events", "none"}},
                fixed_text(100 * level, 0) + " %")
        .line_end();
  }
}

void draw_axes(simhost::SvgWriter& svg, const OddsMap& map, const Layout& l) {
  const double bottom = l.top + l.grid_height;
  const double right = kLeft + l.grid_width;
  svg.open("g", {{"class", "axes"}, {"stroke", "black"}, {"stroke-width", "1"}}).line_end();
  for (const Tick& t : ticks(map.goals, 8)) {
    const std::string x = px(l.x_of(t.at));
    svg.empty("line", {{"x1", x}, {"y1", px(bottom)}, {"x2", x}, {"y2", px(bottom + 5)}});
  }
  for (const Tick& t : ticks(map.max_losses, 10)) {
    const std::string y = px(l.y_of(t.at));
    svg.empty("line", {{"x1", px(kLeft - 5)}, {"y1", y}, {"x2", px(kLeft)}, {"y2", y}});
  }
  svg.line_end().close("g").line_end();
  svg.open("g", {{"class", "tick-labels"}}).line_end();
  // Every goal named where the names fit side by side, else every other
  // (or every third ...): names never touch.
  const std::vector<Tick> goal_ticks = ticks(map.goals, 8);
  double widest = 0;
  double closest = HUGE_VAL;
  for (std::size_t i = 0; i < goal_ticks.size(); ++i) {
    widest = std::max(widest, text_width(goal_ticks[i].text, 11));
    if (i > 0) closest = std::min(closest, (goal_ticks[i].at - goal_ticks[i - 1].at) * l.cell);
  }
  const auto every = static_cast<std::size_t>(std::ceil((widest + 6) / closest));
  for (std::size_t i = 0; i < goal_ticks.size(); i += std::max<std::size_t>(every, 1)) {
    svg.element(
        "text",
        {{"x", px(l.x_of(goal_ticks[i].at))}, {"y", px(bottom + 18)}, {"text-anchor", "middle"}},
        goal_ticks[i].text);
  }
  for (const Tick& t : ticks(map.max_losses, 10)) {
    svg.element("text", {{"x", px(kLeft - 8)}, {"y", px(l.y_of(t.at) + 4)}, {"text-anchor", "end"}},
                t.text);
  }
  svg.line_end().close("g").line_end();
  svg.element("text",
              {{"class", "axis-name"},
               {"x", px((kLeft + right) / 2)},
               {"y", px(bottom + 38)},
               {"text-anchor", "middle"},
               {"font-weight", "bold"}},
              with_unit("goal", map.currency))
      .line_end();
  // The loss limits' name beside their amounts, which end 8 px left of the
  // grid: as far from the widest as the goals' name is under theirs.
  double widest_limit = 0;
  for (const Tick& t : ticks(map.max_losses, 10)) {
    widest_limit = std::max(widest_limit, text_width(t.text, 11));
  }
  const std::string name_x = px(std::max(18.0, kLeft - 8 - widest_limit - 12));
  const double name_y = l.top + l.grid_height / 2;
  svg.element("text",
              {{"class", "axis-name"},
               {"x", name_x},
               {"y", px(name_y)},
               {"text-anchor", "middle"},
               {"font-weight", "bold"},
               {"transform", "rotate(-90 " + name_x + " " + px(name_y) + ")"}},
              with_unit("loss limit", map.currency))
      .line_end();
  const std::string note =
      odds_map_shows_figures(map)
          ? "In each cell: the chance of reaching the goal, and the expected loss."
          : "Hover a cell for its chance of reaching the goal and expected loss.";
  svg.open("text", {{"class", "note"}}).element("tspan", {{"x", "10"}, {"y", px(l.note_y)}}, note);
  if (!map.listing.empty()) {
    svg.element("tspan", {{"x", "10"}, {"y", px(l.note_y + 14)}},
                "Every cell's figures: " + map.listing);
  }
  svg.close("text").line_end();
}

// The colour scale from 0 % to 100 % with the contour chances marked on it,
// and the refused cells' hatching when there are any.
void draw_legend(simhost::SvgWriter& svg, const OddsMap& map, const Layout& l) {
  const double x = kLeft + l.grid_width + 24;
  const double top = l.top + 18;
  const double bar = l.bar_height;
  svg.open("g", {{"class", "legend"}}).line_end();
  svg.element("text", {{"x", px(x)}, {"y", px(l.top + 6)}, {"font-weight", "bold"}}, "goal reached")
      .line_end();
  svg.empty("rect", {{"x", px(x)},
                     {"y", px(top)},
                     {"width", "16"},
                     {"height", px(bar)},
                     {"fill", "url(#chance-scale)"},
                     {"stroke", "black"},
                     {"stroke-width", "0.5"}})
      .line_end();
  for (const double at : {0.0, 0.1, 0.25, 0.5, 0.75, 0.9, 1.0}) {
    const double y = top + (1 - at) * bar;
    svg.empty("line", {{"x1", px(x + 16)},
                       {"y1", px(y)},
                       {"x2", px(x + 21)},
                       {"y2", px(y)},
                       {"stroke", "black"}})
        .element("text", {{"x", px(x + 24)}, {"y", px(y + 4)}}, chance_text(at, 0))
        .line_end();
  }
  for (const double level : kContourChances) {
    const double y = top + (1 - level) * bar;
    svg.empty("line", {{"class", "legend-contour"},
                       {"x1", px(x)},
                       {"y1", px(y)},
                       {"x2", px(x + 16)},
                       {"y2", px(y)},
                       {"stroke", "black"}});
  }
  // What the lines are, in a short line each: the legend is 150 px wide.
  svg.line_end().open("text", {{"class", "legend-lines"}, {"font-size", "10"}});
  const char* kLinesSay[] = {"black lines: where the chance", "of the goal is 10, 25, 50,",
                             "75 or 90 %, each named on it"};
  for (std::size_t i = 0; i < std::size(kLinesSay); ++i) {
    svg.element("tspan", {{"x", px(x)}, {"y", px(top + bar + 16 + 12 * static_cast<double>(i))}},
                kLinesSay[i]);
  }
  svg.close("text").line_end();
  if (any_refused(map)) {
    const double y = top + bar + 52;
    svg.empty("rect", {{"class", "legend-refused"},
                       {"x", px(x)},
                       {"y", px(y)},
                       {"width", "16"},
                       {"height", "16"},
                       {"fill", "url(#refused-hatch)"},
                       {"stroke", "black"},
                       {"stroke-width", "0.5"}})
        .element("text", {{"x", px(x + 22)}, {"y", px(y + 12)}, {"font-size", "10"}},
                 "refused: too many")
        .element("text", {{"x", px(x + 22)}, {"y", px(y + 24)}, {"font-size", "10"}},
                 "states (--max-states)")
        .line_end();
  }
  svg.close("g").line_end();
}

}  // namespace

bool odds_map_shows_figures(const OddsMap& map) {
  // Both sides must fit: a grid of 12 goals and 13 loss limits has no writing in its cells, and
  // layout, cells and note all follow this one answer.
  return map.goals.size() <= kFiguresUpTo && map.max_losses.size() <= kFiguresUpTo;
}

std::string odds_map_svg(const OddsMap& map) {
  const std::size_t columns = map.goals.size();
  const std::size_t rows = map.max_losses.size();
  // Checked before any drawing, as the functions below index the cells without a check of their
  // own and layout_of divides by the longer side.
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
  const Layout l = layout_of(map);
  // The size and the viewBox use the same rounded texts, so one unit is one pixel until a page
  // scales the picture.
  const std::string width = fixed_text(l.width, 0);
  const std::string height = fixed_text(l.height, 0);
  simhost::SvgWriter svg;
  svg.open("svg", {{"xmlns", "http://www.w3.org/2000/svg"},
                   {"width", width},
                   {"height", height},
                   {"viewBox", "0 0 " + width + " " + height},
                   {"font-family", "sans-serif"},
                   {"font-size", "11"}})
      .line_end();
  svg.element("title", {}, map.title).line_end();
  draw_defs(svg);
  svg.empty("rect", {{"width", "100%"}, {"height", "100%"}, {"fill", "white"}}).line_end();
  svg.open("text", {{"class", "title"}, {"font-size", fixed_text(kTitleSize, 0)}});
  for (std::size_t i = 0; i < l.title_lines.size(); ++i) {
    svg.element("tspan", {{"x", "10"}, {"y", px(14 + kTitleLine * static_cast<double>(i + 1))}},
                l.title_lines[i]);
  }
  svg.close("text").line_end();
  // SVG paints in document order: drawn before the cells, the contours would be hidden under them.
  draw_cells(svg, map, l);
  draw_contours(svg, map, l);
  draw_axes(svg, map, l);
  draw_legend(svg, map, l);
  svg.close("svg").line_end();
  return std::move(svg).svg();
}

}  // namespace orvanta::cli
