// The odds map's picture: one cell per goal and loss limit with its chance
// and expected loss on hover, contour lines only at chances the grid
// crosses, and refusal of a grid that is not whole.

#include "cli/pictures/odds_map_svg.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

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
