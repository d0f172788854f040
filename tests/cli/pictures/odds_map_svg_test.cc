// The odds map's picture: one cell per goal and loss limit with its chance
// and expected loss on hover (and written in it on a small grid), contour
// lines only at chances the grid crosses, each with its label, never
// through a cell's figures, refused cells hatched and left out of the
// contours, axes with their unit and amounts that never touch, a title
// wrapped evenly to the picture, and refusal of a grid that is not whole.

#include "cli/pictures/odds_map_svg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace orvanta::cli {
namespace {

std::size_t count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(OddsMapSvg, CellsTitlesAndContours) {
  OddsMap map;
  map.title = "a <small> map";
  map.goals = {5, 10, 15};
  map.max_losses = {20, 40};
  // Chances rise from 0.2 to 0.6: only the contours at 25 % and 50 % cross.
  map.cells = {{{0.2, 1.5}, {0.3, 2}, {0.4, 2.5}}, {{0.4, 3}, {0.5, 3.5}, {0.6, 4.25}}};
  const std::string svg = odds_map_svg(map);
  EXPECT_EQ(count(svg, "class=\"cell\""), 6u);
  EXPECT_NE(svg.find("<title>goal 15.0, loss limit 40.0: goal reached 60.00 %, expected loss "
                     "4.25</title>"),
            std::string::npos);
  EXPECT_NE(svg.find("a &lt;small&gt; map"), std::string::npos);
  EXPECT_EQ(count(svg, "class=\"contour\""), 2u);
  EXPECT_NE(svg.find("goal reached 25 %</title></path>"), std::string::npos);
  EXPECT_NE(svg.find("goal reached 50 %</title></path>"), std::string::npos);
  EXPECT_EQ(svg.find("goal reached 75 %</title></path>"), std::string::npos);
}

// A grid of `n` x `n` cells whose chance falls from 0.95 to 0.05 across.
OddsMap falling_map(std::size_t n) {
  OddsMap map;
  for (std::size_t i = 1; i <= n; ++i) {
    map.goals.push_back(static_cast<double>(i));
    map.max_losses.push_back(10 * static_cast<double>(i));
  }
  for (std::size_t r = 0; r < n; ++r) {
    std::vector<OddsMapCell> row;
    for (std::size_t c = 0; c < n; ++c) {
      row.push_back({0.95 - 0.9 * static_cast<double>(c) / static_cast<double>(n - 1), 1.25});
    }
    map.cells.push_back(row);
  }
  return map;
}

TEST(OddsMapSvg, ContoursAreLabelled) {
  const std::string svg = odds_map_svg(falling_map(5));
  EXPECT_EQ(count(svg, "class=\"contour\""), 5u);
  EXPECT_EQ(count(svg, "class=\"contour-label\""), 5u);
  for (const char* label : {">10 %<", ">25 %<", ">50 %<", ">75 %<", ">90 %<"}) {
    SCOPED_TRACE(label);
    EXPECT_NE(svg.find(std::string("paint-order=\"stroke\" pointer-events=\"none\"") + label),
              std::string::npos);
  }
}

TEST(OddsMapSvg, FiguresInTheCellsOfASmallGridOnly) {
  struct Case {
    std::size_t side;
    bool figures;
  };
  constexpr Case kCases[] = {{2, true}, {12, true}, {13, false}, {50, false}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.side);
    const OddsMap map = falling_map(c.side);
    EXPECT_EQ(odds_map_shows_figures(map), c.figures);
    const std::string svg = odds_map_svg(map);
    EXPECT_EQ(count(svg, "class=\"cell\""), c.side * c.side);
    // Each cell's chance and expected loss, in writing, and the note that
    // says so.
    EXPECT_EQ(count(svg, ">1.25</text>"), c.figures ? c.side * c.side : 0u);
    EXPECT_EQ(svg.find(">95.0 %</text>") != std::string::npos, c.figures);
    EXPECT_EQ(svg.find("In each cell: the chance") != std::string::npos, c.figures);
  }
}

TEST(OddsMapSvg, RefusedCellsAreHatchedAndLeftOutOfTheContours) {
  OddsMap map = falling_map(4);
  const std::size_t contour_pieces = count(odds_map_svg(map), "M");
  map.cells[0][1].refused = true;
  map.cells[3][3].refused = true;
  const std::string svg = odds_map_svg(map);
  EXPECT_EQ(count(svg, "class=\"cell refused\""), 2u);
  EXPECT_EQ(count(svg, "class=\"cell\""), 14u);
  EXPECT_EQ(count(svg, "fill=\"url(#refused-hatch)\""), 3u);  // two cells, the legend
  EXPECT_NE(svg.find("class=\"legend-refused\""), std::string::npos);
  EXPECT_NE(svg.find("goal 2.0, loss limit 10.0: refused, its run has too many states"),
            std::string::npos);
  // The squares around the refused cells draw no contour.
  EXPECT_LT(count(svg, "M"), contour_pieces);
  EXPECT_EQ(odds_map_svg(falling_map(4)).find("legend-refused"), std::string::npos);
}

TEST(OddsMapSvg, AxesCarryTicksAndTheirUnit) {
  struct Case {
    const char* name;
    std::size_t side;
    const char* currency;
    std::vector<std::string> texts;
  };
  const Case cases[] = {
      {"every amount of a small grid",
       3,
       "EUR",
       {">goal (EUR)<", ">loss limit (EUR)<", ">1.00<", ">3.00<", ">30.00<"}},
      {"round amounts of a large one",
       50,
       "",
       {">goal<", ">loss limit<", ">20<", ">40<", ">150<", ">500<"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OddsMap map = falling_map(c.side);
    map.currency = c.currency;
    const std::string svg = odds_map_svg(map);
    for (const std::string& text : c.texts) {
      SCOPED_TRACE(text);
      EXPECT_NE(svg.find(text), std::string::npos);
    }
  }
}

TEST(OddsMapSvg, ALongTitleIsWrappedWithinThePicture) {
  OddsMap map = falling_map(2);
  std::string title;
  for (int i = 0; i < 40; ++i) title += "word" + std::to_string(i) + " ";
  map.title = title;
  const std::string svg = odds_map_svg(map);
  const std::size_t title_at = svg.find("class=\"title\"");
  const std::string title_text = svg.substr(title_at, svg.find("</text>", title_at) - title_at);
  const std::size_t lines = count(title_text, "<tspan");
  EXPECT_GE(lines, 3u);
  // No line longer than the picture's width holds at a generous 0.6 em a
  // character of the 14-pixel title.
  const double width = std::stod(svg.substr(svg.find("width=\"") + 7));
  for (std::size_t at = title_text.find("<tspan"); at != std::string::npos;
       at = title_text.find("<tspan", at + 1)) {
    const std::size_t start = title_text.find('>', at) + 1;
    const std::size_t length = title_text.find("</tspan>", start) - start;
    EXPECT_LE(10 + 0.6 * 14 * static_cast<double>(length), width);
  }
}

// A title of two lines breaks near its middle: no word is left alone on the
// last line, as the README's 50 x 50 map had "street".
TEST(OddsMapSvg, ATitleOfTwoLinesBreaksEvenly) {
  OddsMap map = falling_map(50);
  map.title =
      "Goal reached, live rule: base unit 0.10, prog 3, Conservative, balance 100.00, at most "
      "200.00 per street";
  const std::string svg = odds_map_svg(map);
  const std::size_t title_at = svg.find("class=\"title\"");
  const std::string title_text = svg.substr(title_at, svg.find("</text>", title_at) - title_at);
  std::vector<std::size_t> lengths;
  for (std::size_t at = title_text.find("<tspan"); at != std::string::npos;
       at = title_text.find("<tspan", at + 1)) {
    const std::size_t start = title_text.find('>', at) + 1;
    lengths.push_back(title_text.find("</tspan>", start) - start);
  }
  ASSERT_EQ(lengths.size(), 2u);
  EXPECT_GE(2 * lengths[1], lengths[0]) << "a last line of " << lengths[1] << " characters";
}

// The number in `text` after `name="`, from `from` on.
double attribute_after(const std::string& text, std::size_t from, const std::string& name) {
  const std::size_t at = text.find(name + "=\"", from);
  return std::stod(text.substr(at + name.size() + 2));
}

// A map a reader takes in at once: the viridis scale (dark blue to yellow,
// read alike with red-green colour blindness), the loss limits growing
// upwards, the 10 % and 90 % ticks of the scale named, a legend that says
// what the lines are.
TEST(OddsMapSvg, AScaleEveryoneReadsAndLossLimitsUpwards) {
  OddsMap map = falling_map(5);
  map.cells[0][0].chance = 0;
  map.cells[4][4].chance = 1;
  const std::string svg = odds_map_svg(map);
  EXPECT_NE(svg.find("fill=\"rgb(68,1,84)\" data-chance=\"0.000000\""), std::string::npos);
  EXPECT_NE(svg.find("fill=\"rgb(253,231,37)\" data-chance=\"1.000000\""), std::string::npos);
  EXPECT_EQ(svg.find("rgb(191,38,38)"), std::string::npos);  // the old red end
  // The first loss limit's row lies under the last's.
  const std::size_t first = svg.find("loss limit 10.0:");
  const std::size_t last = svg.find("loss limit 50.0:");
  ASSERT_NE(first, std::string::npos);
  ASSERT_NE(last, std::string::npos);
  const double first_y = attribute_after(svg, svg.rfind("<rect", first), "y");
  const double last_y = attribute_after(svg, svg.rfind("<rect", last), "y");
  EXPECT_GT(first_y, last_y);
  const std::size_t legend = svg.find("class=\"legend\"");
  for (const char* tick : {">0 %<", ">10 %<", ">25 %<", ">50 %<", ">75 %<", ">90 %<", ">100 %<"}) {
    EXPECT_NE(svg.find(tick, legend), std::string::npos) << tick;
  }
  EXPECT_NE(svg.find("black lines: where the chance", legend), std::string::npos);
  EXPECT_EQ(svg.find("lines: contours"), std::string::npos);
}

// On a grid whose cells hold their figures, no contour's name covers a
// cell's figures: each stands on a border between two rows, which the
// figures (a cell's middle) never reach.
TEST(OddsMapSvg, ContourNamesNeverCoverACellsFigures) {
  for (const std::size_t n : {2u, 5u, 12u}) {
    SCOPED_TRACE(n);
    // Chances falling across and upwards: lines that cross cells slantwise.
    OddsMap map = falling_map(n);
    for (std::size_t r = 0; r < n; ++r) {
      for (std::size_t c = 0; c < n; ++c) {
        map.cells[r][c].chance =
            0.95 - 0.9 * static_cast<double>(2 * c + r) / static_cast<double>(3 * (n - 1));
      }
    }
    const std::string svg = odds_map_svg(map);
    const double first_cell_y = attribute_after(svg, svg.find("class=\"cell\""), "y");
    const double cell = attribute_after(svg, svg.find("class=\"cell\""), "height");
    std::size_t labels = 0;
    for (std::size_t at = svg.find("class=\"contour-label\""); at != std::string::npos;
         at = svg.find("class=\"contour-label\"", at + 1)) {
      ++labels;
      // The baseline 3.5 px under the name's middle, 10 px text.
      const double middle = attribute_after(svg, at, "y") - 3.5;
      const double rows = (middle - first_cell_y) / cell;
      const double off_border = std::fabs(rows - std::round(rows)) * cell;
      EXPECT_LT(off_border, 0.2) << "a contour name at y " << middle;
    }
    EXPECT_GT(labels, 0u);
  }
}

// A rectangle of the picture, in pixels.
struct Box {
  double left, top, right, bottom;
};

// How far a character reaches as the widest common sans-serif face draws
// it in bold (DejaVu Sans Bold's advances), in its font's size.
double bold_advance(char c) {
  switch (c) {
    case '.':
      return 0.380;
    case ' ':
      return 0.348;
    case '%':
      return 1.002;
    case '-':
      return 0.415;
    case 'r':
      return 0.493;
    case 'f':
      return 0.435;
    default:  // the digits, and the other letters of "refused"
      return 0.696;
  }
}

// The box each text in the cells covers, read from the picture: its middle
// `x`, its baseline `y`, from the top of a digit to a little under the
// baseline, 11 px text.
std::vector<Box> figure_boxes(const std::string& svg) {
  std::vector<Box> boxes;
  const std::size_t group = svg.find("class=\"cell-figures\"");
  if (group == std::string::npos) return boxes;
  const std::size_t end = svg.find("</g>", group);
  for (std::size_t at = svg.find("<text", group); at < end; at = svg.find("<text", at + 1)) {
    const double x = attribute_after(svg, at, "x");
    const double y = attribute_after(svg, at, "y");
    const std::size_t start = svg.find('>', at) + 1;
    const std::string text = svg.substr(start, svg.find("</text>", start) - start);
    double width = 0;
    for (const char c : text) width += bold_advance(c) * 11;
    boxes.push_back({x - width / 2, y - 0.76 * 11, x + width / 2, y + 0.1 * 11});
  }
  return boxes;
}

struct Line {
  double x0, y0, x1, y1;
};

// The straight pieces of every contour line ("M x,y L x,y ..."), in pixels.
std::vector<Line> contour_lines(const std::string& svg) {
  std::vector<Line> lines;
  for (std::size_t at = svg.find("class=\"contour\""); at != std::string::npos;
       at = svg.find("class=\"contour\"", at + 1)) {
    const std::size_t d = svg.find(" d=\"", at) + 4;
    std::istringstream path(svg.substr(d, svg.find('"', d) - d));
    char command = 0;
    double x = 0;
    double y = 0;
    char comma = 0;
    double last_x = 0;
    double last_y = 0;
    while (path >> command >> x >> comma >> y) {
      if (command == 'L') lines.push_back({last_x, last_y, x, y});
      last_x = x;
      last_y = y;
    }
  }
  return lines;
}

// Whether the piece passes through the box: some stretch of it lies inside
// (Liang and Barsky's clipping).
bool crosses(const Line& s, const Box& b) {
  double from = 0;
  double to = 1;
  const double p[4] = {s.x0 - s.x1, s.x1 - s.x0, s.y0 - s.y1, s.y1 - s.y0};
  const double q[4] = {s.x0 - b.left, b.right - s.x0, s.y0 - b.top, b.bottom - s.y0};
  for (int k = 0; k < 4; ++k) {
    if (p[k] == 0) {
      if (q[k] < 0) return false;
      continue;
    }
    const double t = q[k] / p[k];
    if (p[k] < 0) from = std::max(from, t);
    if (p[k] > 0) to = std::min(to, t);
  }
  return from < to;
}

// No contour line passes through a cell's figures, on a small grid as on
// the largest that shows them, whichever way the lines run; and the lines
// are still drawn between the figures.
TEST(OddsMapSvg, ContourLinesNeverCrossACellsFigures) {
  using Chance = double (*)(double across, double up);
  const struct {
    const char* name;
    Chance chance;
  } kShapes[] = {
      {"falling across", [](double a, double) { return 0.95 - 0.9 * a; }},
      {"slantwise", [](double a, double u) { return 0.95 - 0.9 * (2 * a + u) / 3; }},
      {"steep", [](double a, double u) { return 0.05 + 0.9 * (a + 4 * u) / 5; }},
      {"a hill",
       [](double a, double u) {
         return 0.97 * std::exp(-6 * ((a - 0.4) * (a - 0.4) + (u - 0.6) * (u - 0.6)));
       }},
      {"waves",
       [](double a, double u) { return 0.5 + 0.45 * std::sin(7 * a + 1) * std::cos(5 * u + 0.5); }},
  };
  for (const std::size_t n : {2u, 3u, 5u, 8u, 12u}) {
    for (const auto& shape : kShapes) {
      SCOPED_TRACE(std::to_string(n) + " x " + std::to_string(n) + ", " + shape.name);
      OddsMap map = falling_map(n);
      for (std::size_t r = 0; r < n; ++r) {
        for (std::size_t c = 0; c < n; ++c) {
          map.cells[r][c].chance =
              shape.chance(static_cast<double>(c) / static_cast<double>(n - 1),
                           static_cast<double>(r) / static_cast<double>(n - 1));
        }
      }
      if (n == 5) map.cells[2][3].refused = true;
      const std::string svg = odds_map_svg(map);
      const std::vector<Box> boxes = figure_boxes(svg);
      ASSERT_EQ(boxes.size(), 2 * n * n - (n == 5 ? 1 : 0));
      const std::vector<Line> lines = contour_lines(svg);
      double drawn = 0;
      for (const Line& line : lines) {
        drawn += std::hypot(line.x1 - line.x0, line.y1 - line.y0);
        for (const Box& box : boxes) {
          EXPECT_FALSE(crosses(line, box))
              << "the line from " << line.x0 << "," << line.y0 << " to " << line.x1 << ","
              << line.y1 << " crosses the figures at " << box.left << "," << box.top;
        }
      }
      if (n >= 3) {
        EXPECT_GT(drawn, 52) << "the lines are broken off, not left out";
      }
    }
  }
}

// The goals' amounts under the grid never touch, however wide they are
// beside the cells: every other one is named when they would.
TEST(OddsMapSvg, TheGoalsAmountsNeverTouch) {
  struct Case {
    const char* name;
    std::size_t side;
    double first;  // the goals run from it to `side` times it
  };
  constexpr Case kCases[] = {{"small amounts", 5, 4},
                             {"thousands in four cells", 4, 500},
                             {"thousands with cents", 12, 1666.67},
                             {"two cells of millions", 2, 1.5e6},
                             {"a large grid of millions", 50, 1e5}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    OddsMap map = falling_map(c.side);
    for (std::size_t i = 0; i < c.side; ++i) {
      map.goals[i] = c.first * static_cast<double>(i + 1);
    }
    const std::string svg = odds_map_svg(map);
    const std::size_t group = svg.find("class=\"tick-labels\"");
    const std::size_t end = svg.find("</g>", group);
    std::vector<std::pair<double, double>> spans;  // left, right
    for (std::size_t at = svg.find("text-anchor=\"middle\"", group); at < end;
         at = svg.find("text-anchor=\"middle\"", at + 1)) {
      const std::size_t open = svg.rfind("<text", at);
      const double x = attribute_after(svg, open, "x");
      const std::size_t start = svg.find('>', at) + 1;
      const std::string text = svg.substr(start, svg.find("</text>", start) - start);
      double width = 0;
      for (const char ch : text) width += bold_advance(ch) * 11;
      spans.emplace_back(x - width / 2, x + width / 2);
    }
    ASSERT_GE(spans.size(), 2u);
    for (std::size_t i = 1; i < spans.size(); ++i) {
      EXPECT_GE(spans[i].first - spans[i - 1].second, 2) << "the amounts " << i - 1 << " and " << i;
    }
  }
}

TEST(OddsMapSvg, RefusesAGridThatIsNotWhole) {
  OddsMap map;
  map.goals = {5, 10};
  map.max_losses = {20, 40};
  map.cells = {{{0.2, 1}, {0.3, 1}}, {{0.4, 1}}};
  EXPECT_THROW(odds_map_svg(map), std::invalid_argument);
  map.goals = {5};
  map.cells = {{{0.2, 1}}, {{0.4, 1}}};
  EXPECT_THROW(odds_map_svg(map), std::invalid_argument);
}

}  // namespace
}  // namespace orvanta::cli
