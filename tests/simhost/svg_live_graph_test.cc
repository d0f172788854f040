// The statistics window of the embedded host: what it keeps and the chart
// it draws.

#include "simhost/svg_live_graph.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace orvanta::simhost {
namespace {

using ::testing::HasSubstr;

// Nesting is not recorded. parse_xml lists elements in the order of their opening tags, so the
// root is entry 0 and an element's first child is the entry right after it; the tests rely on
// both.
struct Element {
  std::string name;
  std::map<std::string, std::string> attributes;
  // Kept exactly as written in the file: entities are not decoded, so an ampersand is expected as
  // &amp; in comparisons. Text inside a child belongs to the child, not to its parent.
  std::string text;  // character data directly inside
};

// A small XML reader, enough for the chart: checks that every tag is
// closed in order and that attributes are quoted, and lists the elements.
// Fails the test (and returns what it has) on the first fault.
std::vector<Element> parse_xml(const std::string& xml) {
  std::vector<Element> elements;
  // A stack of the elements still open, innermost last. It holds indexes and not pointers, because
  // growing the elements vector may move its contents.
  std::vector<std::size_t> open;
  std::size_t at = 0;
  // The declaration has no closing tag, so reading it as an element would leave it open to the
  // end. The 2 steps over the "?>" itself.
  if (xml.rfind("<?xml", 0) == 0) at = xml.find("?>") + 2;
  while (at < xml.size()) {
    const std::size_t lt = xml.find('<', at);
    if (lt == std::string::npos) {
      // With no further tag, just spaces and newlines may remain; anything else is stray text.
      EXPECT_EQ(xml.find_first_not_of(" \n", at), std::string::npos) << "text after the root";
      break;
    }
    // Text up to the next tag goes to the innermost open element. It is appended, so text on both
    // sides of a child is joined: "a<b/>c" gives its parent "ac".
    if (!open.empty()) elements[open.back()].text += xml.substr(at, lt - at);
    const std::size_t gt = xml.find('>', lt);
    if (gt == std::string::npos) {
      ADD_FAILURE() << "unclosed tag at " << lt;
      return elements;
    }
    std::string tag = xml.substr(lt + 1, gt - lt - 1);
    at = gt + 1;
    if (tag.front() == '/') {
      // A closing tag has to name the innermost open element. In "<a><b></a>" the top of the stack
      // is b, so the a is refused.
      if (open.empty() || elements[open.back()].name != tag.substr(1)) {
        ADD_FAILURE() << "</" << tag.substr(1) << "> closes nothing open";
        return elements;
      }
      open.pop_back();
      continue;
    }
    // The slash of a self-closing tag is taken off before the attributes are read; left in place,
    // it would be taken for an attribute without a value. Such an element never goes on the stack.
    const bool empty = tag.back() == '/';
    if (empty) tag.pop_back();
    std::istringstream in(tag);
    Element element;
    in >> element.name;
    std::string rest;
    std::getline(in, rest);
    std::size_t i = 0;
    while ((i = rest.find_first_not_of(' ', i)) != std::string::npos) {
      const std::size_t eq = rest.find('=', i);
      // The opening quote must follow the equals sign directly. Checking that eq + 1 is inside the
      // string first keeps the index in range when a tag ends in "=".
      if (eq == std::string::npos || eq + 1 >= rest.size() || rest[eq + 1] != '"') {
        ADD_FAILURE() << "unquoted attribute in <" << tag << ">";
        return elements;
      }
      const std::size_t close = rest.find('"', eq + 2);
      if (close == std::string::npos) {
        ADD_FAILURE() << "unclosed attribute in <" << tag << ">";
        return elements;
      }
      // For ` x="1" y="2"` the first round has i = 1, eq = 2 and close = 5, which gives the name
      // "x" and the one-character value "1" at 4. The search then resumes at 6, behind the closing
      // quote. A repeated name keeps its last value.
      element.attributes[rest.substr(i, eq - i)] = rest.substr(eq + 2, close - eq - 2);
      i = close + 1;
    }
    elements.push_back(element);
    if (!empty) open.push_back(elements.size() - 1);
  }
  EXPECT_TRUE(open.empty()) << "unclosed elements";
  return elements;
}

// Finds the first element, in document order, whose whole class attribute equals the name.
// "goal-line-label" therefore does not match "goal-line-label off-scale". The result points into
// the caller's vector and is valid while that vector lives unchanged; null means no such element,
// which several tests expect.
const Element* with_class(const std::vector<Element>& elements, const std::string& name) {
  for (const auto& element : elements) {
    const auto found = element.attributes.find("class");
    if (found != element.attributes.end() && found->second == name) return &element;
  }
  return nullptr;
}

// Splits a points attribute at white space and each pair at its comma: "3,4 5,6" gives (3, 4) and
// (5, 6). An empty attribute gives no points; a missing one makes at() throw, which fails the
// test.
std::vector<std::pair<double, double>> points_of(const Element& polyline) {
  std::vector<std::pair<double, double>> points;
  std::istringstream in(polyline.attributes.at("points"));
  std::string pair;
  while (in >> pair) {
    const auto comma = pair.find(',');
    points.emplace_back(std::stod(pair.substr(0, comma)), std::stod(pair.substr(comma + 1)));
  }
  return points;
}

TEST(SvgLiveGraph, KeepsEveryUpdateAndDrawsTheLatestCurveWithItsLines) {
  const auto dir = std::filesystem::temp_directory_path() /
                   ("orvanta-svg-" + std::to_string(std::random_device{}()));
  SvgLiveGraphFactory factory(dir, {110.0, 90.0});
  auto graph = factory.create("Live Stats", "Orvanta", "assets/Tavrin_logo.ico", 100);
  graph->update_graph("Orvanta", {0}, {100}, 0);
  graph->keep_alive();
  graph->update_graph("Orvanta", {0, 1, 2}, {100, 99, 96}, 6);
  graph->keep_alive();
  graph->update_graph("Pause: 01:00", {0, 1, 2}, {100, 99, 96}, 6);
  graph->update_graph("Orvanta", {0, 1, 2, 3, 5}, {100, 99, 96, 110, 110}, 0);
  graph->run();
  graph.reset();  // the run lets its window go; the factory keeps what it saw

  ASSERT_EQ(factory.windows().size(), 1u);
  const GraphWindow& window = *factory.windows()[0];
  EXPECT_EQ(window.icon_path, "assets/Tavrin_logo.ico");
  ASSERT_EQ(window.updates.size(), 4u);
  EXPECT_EQ(window.updates[2].label, "Pause: 01:00");
  EXPECT_EQ(window.updates[1].stake, 6);
  EXPECT_EQ(window.updates[1].points, 3u);
  EXPECT_EQ(window.spins, (std::vector<long long>{0, 1, 2, 3, 5}));
  EXPECT_EQ(window.balances, (std::vector<double>{100, 99, 96, 110, 110}));
  EXPECT_EQ(window.keep_alives, 2);
  EXPECT_EQ(window.runs, 1);
  ASSERT_EQ(window.file, dir / "live-stats-1.svg");
  {
    std::ifstream in(window.file);  // closed before the folder goes: Windows refuses otherwise
    std::stringstream file_text;
    file_text << in.rdbuf();
    EXPECT_EQ(file_text.str(), window.svg);
  }
  std::filesystem::remove_all(dir);

  const auto elements = parse_xml(window.svg);
  ASSERT_FALSE(elements.empty());
  EXPECT_EQ(elements[0].name, "svg");
  ASSERT_NE(with_class(elements, "title"), nullptr);
  EXPECT_EQ(with_class(elements, "title")->text, "Live Stats: Orvanta - final balance 110.00");
  EXPECT_THAT(with_class(elements, "label")->text, HasSubstr("Orvanta"));
  EXPECT_EQ(with_class(elements, "x-label")->text, "round");
  EXPECT_EQ(with_class(elements, "y-label")->text, "balance");
  ASSERT_NE(with_class(elements, "x-axis"), nullptr);
  ASSERT_NE(with_class(elements, "y-axis"), nullptr);
  EXPECT_THAT(with_class(elements, "goal-line-label")->text, HasSubstr("110.0"));
  EXPECT_THAT(with_class(elements, "loss-floor-line-label")->text, HasSubstr("90.0"));

  const auto y_of = [&](const char* line) {
    const Element* element = with_class(elements, line);
    EXPECT_NE(element, nullptr) << line;
    EXPECT_EQ(element->attributes.at("y1"), element->attributes.at("y2"));
    return std::stod(element->attributes.at("y1"));
  };
  const double start = y_of("start-line");
  const double goal = y_of("goal-line");
  const double floor = y_of("loss-floor-line");
  EXPECT_LT(goal, start);  // higher balances are drawn higher up
  EXPECT_LT(start, floor);

  const auto points = points_of(*with_class(elements, "balance-curve"));
  ASSERT_EQ(points.size(), 5u);
  EXPECT_DOUBLE_EQ(points[0].second, start);
  EXPECT_DOUBLE_EQ(points[3].second, goal);
  EXPECT_DOUBLE_EQ(points[4].second, goal);
  EXPECT_GT(points[1].second, start);
  EXPECT_GT(points[2].second, points[1].second);
  EXPECT_LT(points[2].second, floor);
  // Spins 3 and 5 lie twice as far apart as spins 0 and 1.
  EXPECT_NEAR(points[4].first - points[3].first, 2 * (points[1].first - points[0].first), 0.02);
  for (std::size_t i = 1; i < points.size(); ++i) EXPECT_GT(points[i].first, points[i - 1].first);

  // Tick labels on both axes, within the plot.
  std::size_t texts = 0;
  for (const auto& element : elements) {
    if (element.name == "text") ++texts;
  }
  EXPECT_GE(texts, 10u);
}

// Covers the smallest use: no folder, no goal or floor, no update. The chart is still drawn on
// run() and kept in the window, with the start line taken from the balance given to create().
TEST(SvgLiveGraph, WithoutUpdatesOrFolderItDrawsInMemory) {
  SvgLiveGraphFactory factory;
  auto graph = factory.create("Live Stats & more", "Orvanta", "icon", 100);
  graph->run();
  const GraphWindow& window = *factory.windows()[0];
  EXPECT_TRUE(window.file.empty());
  const auto elements = parse_xml(window.svg);
  // The ampersand must be escaped in the drawing. Without an update the title has no final
  // balance.
  EXPECT_EQ(with_class(elements, "title")->text, "Live Stats &amp; more: Orvanta");
  EXPECT_EQ(with_class(elements, "goal-line"), nullptr);
  EXPECT_NE(with_class(elements, "start-line"), nullptr);
  // The curve element is present even without points, so a reader of the chart can look it up
  // unconditionally.
  EXPECT_EQ(with_class(elements, "balance-curve")->attributes.at("points"), "");
}

// One window takes all the steps, so each step is judged against the curve the step before it
// left. Their order is part of the test: a new step changes what the following one starts from.
TEST(SvgLiveGraph, KeepsTheLatestCurveWhicheverWayItChanged) {
  SvgLiveGraphFactory factory;
  auto graph = factory.create("Live Stats", "Orvanta", "icon", 100);
  // Taken before the first update and read after each one, so it must refer to the factory's own
  // window and not to a copy.
  const GraphWindow& window = *factory.windows()[0];
  struct Step {
    const char* name;
    std::vector<long long> spins;
    std::vector<double> balances;
  };
  // The fifth step changes more than its name says: the second point goes from 99 to 98 as well as
  // the old last one from 97 to 96.5. Comparing just the old end would miss the first of these.
  // The last step then has fewer points than the window holds.
  const Step kSteps[] = {
      {"first curve", {0, 1}, {100, 99}},
      {"the same again", {0, 1}, {100, 99}},
      {"grown by two", {0, 1, 2, 3}, {100, 99, 99.6, 96}},
      {"last point changed", {0, 1, 2, 3}, {100, 99, 99.6, 97}},
      {"grown, with the old last point changed", {0, 1, 2, 3, 4}, {100, 98, 99.6, 96.5, 98}},
      {"shorter", {0, 1}, {100, 98}},
  };
  for (const auto& step : kSteps) {
    SCOPED_TRACE(step.name);
    graph->update_graph("Orvanta", step.spins, step.balances, 1);
    EXPECT_EQ(window.spins, step.spins);
    EXPECT_EQ(window.balances, step.balances);
  }
  // Handing over the same curve again still counts as an update.
  EXPECT_EQ(window.updates.size(), std::size(kSteps));
}

// A long run's curve is thinned as it grows, in columns of `span`
// consecutive points: each keeps its lowest and its highest point, the
// latest point is kept besides, never more than kChartPoints; its updates
// are kept only the latest, with their count.
TEST(SvgLiveGraph, ALongCurveKeepsTheLowestAndHighestPointOfEachColumn) {
  SvgLiveGraphFactory factory;
  auto graph = factory.create("Live Stats", "Orvanta", "icon", 100);
  const GraphWindow& window = *factory.windows()[0];
  std::vector<long long> spins;
  std::vector<double> balances;
  // The fixed seed makes a failure repeatable. The checks compare against the generated balances
  // and not against fixed numbers, since the standard leaves the distribution's algorithm to the
  // library.
  std::mt19937 random(5);
  std::uniform_int_distribution<int> step(-3, 3);
  // More than three times the limit, so the curve cannot be kept whole.
  constexpr std::size_t kRounds = 3 * kChartPoints + 7;
  double balance = 100;
  for (std::size_t i = 0; i < kRounds; ++i) {
    // Spin i has index i, which lets the column check below use a kept spin as an index into the
    // full curve.
    spins.push_back(static_cast<long long>(i));
    balances.push_back(balance);
    balance += step(random);
    // The whole curve is handed over after each round, so the limit and the latest point are
    // checked at every length on the way and not just at the end.
    graph->update_graph("Orvanta", spins, balances, 1);
    ASSERT_LE(window.spins.size(), kChartPoints);
    ASSERT_EQ(window.spins.back(), spins.back());
    ASSERT_EQ(window.balances.back(), balances.back());
  }
  EXPECT_EQ(window.curve_length, kRounds);
  EXPECT_GT(window.span, 1u);
  // Rounded up, because the last column may be partly filled: 10 points with a span of 4 would
  // need (10 + 3) / 4 = 3 columns.
  EXPECT_EQ(window.columns.size(), (kRounds + window.span - 1) / window.span);
  for (std::size_t i = 1; i < window.spins.size(); ++i) {
    // Strictly increasing also means that no point is kept twice, even when it is both the lowest
    // and the highest of its column or the latest point besides.
    ASSERT_GT(window.spins[i], window.spins[i - 1]) << i;
  }
  // Every column's kept points are its lowest and highest.
  for (std::size_t c = 0; c < window.columns.size(); ++c) {
    SCOPED_TRACE(c);
    const std::size_t from = c * window.span;
    // Cuts the last column off at the end of the curve, so that the iterators below stay within
    // balances.
    const std::size_t to = std::min(kRounds, from + window.span);
    const auto [low, high] = std::minmax_element(balances.begin() + static_cast<long>(from),
                                                 balances.begin() + static_cast<long>(to));
    // Starting from the infinities makes a column without a kept point fail the comparison below.
    double kept_low = HUGE_VAL;
    double kept_high = -HUGE_VAL;
    for (std::size_t j = 0; j < window.spins.size(); ++j) {
      const auto at = static_cast<std::size_t>(window.spins[j]);
      if (at < from || at >= to) continue;
      // A kept point is one of the curve's own, not an average of its neighbours.
      ASSERT_EQ(window.balances[j], balances[at]);
      kept_low = std::min(kept_low, window.balances[j]);
      kept_high = std::max(kept_high, window.balances[j]);
    }
    EXPECT_EQ(kept_low, *low);
    EXPECT_EQ(kept_high, *high);
  }
  // The count covers the whole run while the list is bounded. The last update's points give the
  // full length of the curve, not the thinned one.
  EXPECT_EQ(window.update_count, static_cast<long long>(kRounds));
  EXPECT_EQ(window.updates.size(), kKeptUpdates);
  EXPECT_EQ(window.updates.back().points, kRounds);

  // A curve that changed before its end is taken afresh.
  graph->update_graph("Orvanta", {0, 1}, {100, 98}, 1);
  EXPECT_EQ(window.spins, (std::vector<long long>{0, 1}));
  // Thinning starts over too: a span left from the long curve would merge points of the short one.
  EXPECT_EQ(window.span, 1u);
}

// What a run shows beside the curve: the outcome, final balance and
// currency in the title and on the axes, a mark where each pause began, the
// stake under the balance and a mark at the end.
TEST(SvgLiveGraph, MarksPausesTheStakeAndTheEndOfARun) {
  ChartText text;
  text.currency = "USD";
  text.outcome = [] { return std::optional<std::string>("Won"); };
  SvgLiveGraphFactory factory({}, {110.0, 50.0}, text);
  auto graph = factory.create("Live Stats", "Orvanta", "icon", 100);
  graph->update_graph("Orvanta", {0}, {100}, 0);
  graph->update_graph("Orvanta", {0, 1}, {100, 99}, 1);
  graph->update_graph("Orvanta", {0, 1, 2}, {100, 99, 96}, 3);
  for (const char* label : {"Pause: 00:02", "Pause: 00:01", "Orvanta"}) {
    graph->update_graph(label, {0, 1, 2}, {100, 99, 96}, 3);
  }
  graph->update_graph("Orvanta", {0, 1, 2, 3}, {100, 99, 96, 102}, 1);
  graph->update_graph("Pause: 00:01", {0, 1, 2, 3}, {100, 99, 96, 102}, 1);
  graph->update_graph("Orvanta", {0, 1, 2, 3, 5}, {100, 99, 96, 102, 110}, 0);
  const GraphWindow& window = *factory.windows()[0];
  EXPECT_EQ(window.pauses, 2);
  const auto before_run = parse_xml(balance_chart_svg(window, {110.0, 50.0}));
  EXPECT_EQ(with_class(before_run, "end-mark"), nullptr);
  graph->run();

  const auto elements = parse_xml(window.svg);
  EXPECT_EQ(with_class(elements, "title")->text,
            "Live Stats: Orvanta - Won, final balance 110.00 USD");
  EXPECT_EQ(with_class(elements, "y-label")->text, "balance (USD)");
  EXPECT_EQ(with_class(elements, "stake-label")->text, "stake (USD)");
  EXPECT_THAT(with_class(elements, "label")->text, HasSubstr("Orvanta - 4 rounds, 2 pauses"));

  std::vector<std::string> pause_titles;
  for (std::size_t i = 0; i + 1 < elements.size(); ++i) {
    const auto found = elements[i].attributes.find("class");
    if (found != elements[i].attributes.end() && found->second == "pause-mark") {
      pause_titles.push_back(elements[i + 1].text);
    }
  }
  EXPECT_EQ(pause_titles,
            (std::vector<std::string>{"a pause after round 2", "a pause after round 3"}));

  // The stake steps: the highest stake (3) from spin 2 to 3 reaches highest.
  const std::string steps = with_class(elements, "stake-steps")->attributes.at("d");
  std::istringstream in(steps);
  std::string command;
  std::vector<double> heights;
  while (in >> command) {
    if (command[0] == 'M' || command[0] == 'L') {
      heights.push_back(std::stod(command.substr(command.find(',') + 1)));
    }
  }
  ASSERT_EQ(heights.size(), 5u);
  EXPECT_EQ(*std::min_element(heights.begin(), heights.end()), heights[2]);
  EXPECT_LT(heights[1], heights[0]);  // stake 1 above stake 0
  EXPECT_EQ(heights[4], heights[0]);  // the end: stake 0

  const Element* end = with_class(elements, "end-mark");
  ASSERT_NE(end, nullptr);
  const auto points = points_of(*with_class(elements, "balance-curve"));
  bool end_at_last_spin = false;
  for (const auto& element : elements) {
    if (element.name == "circle") {
      end_at_last_spin = std::stod(element.attributes.at("cx")) == points.back().first;
    }
  }
  EXPECT_TRUE(end_at_last_spin);
}

// The balance range follows the curve: a goal or floor line near it is
// drawn, a far one only named at the edge it lies beyond.
TEST(SvgLiveGraph, GoalAndFloorLinesShowWhenNearTheCurve) {
  struct Case {
    const char* name;
    double goal, floor;
    bool goal_drawn, floor_drawn;
  };
  // The curve runs from 96 to 110: half its height is 7.
  constexpr Case kCases[] = {
      {"both near", 112, 90, true, true},
      {"goal far above", 130, 90, false, true},
      {"floor far below", 112, 50, true, false},
      {"both far", 1e9, -1e9, false, false},
  };
  // With the curve from 96 to 110, a goal of 112 is 2 above it and a floor of 90 is 6 below, both
  // within 7, so both are drawn. A goal of 130 is 20 away and a floor of 50 is 46 away, so they
  // get a label alone.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    SvgLiveGraphFactory factory({}, {c.goal, c.floor});
    auto graph = factory.create("Live Stats", "Orvanta", "icon", 100);
    graph->update_graph("Orvanta", {0, 1, 2, 3}, {100, 96, 110, 104}, 0);
    graph->run();
    const auto elements = parse_xml(factory.windows()[0]->svg);
    EXPECT_EQ(with_class(elements, "goal-line") != nullptr, c.goal_drawn);
    EXPECT_EQ(with_class(elements, "loss-floor-line") != nullptr, c.floor_drawn);
    // An off-scale label has its own full class value, so exactly one of the line and this label
    // is expected in each case.
    EXPECT_EQ(with_class(elements, "goal-line-label off-scale") != nullptr, !c.goal_drawn);
    EXPECT_EQ(with_class(elements, "loss-floor-line-label off-scale") != nullptr, !c.floor_drawn);
    // The curve fills most of the panel whatever the lines.
    const auto points = points_of(*with_class(elements, "balance-curve"));
    double top = HUGE_VAL;
    double bottom = -HUGE_VAL;
    for (const auto& point : points) {
      top = std::min(top, point.second);
      bottom = std::max(bottom, point.second);
    }
    // The curve must span more than 165 units of the drawing, even with lines at plus and minus
    // 1e9; a range stretched to include them would flatten it to almost nothing.
    EXPECT_GT(bottom - top, 330 * 0.5);
  }
}

// Balances too large for their differences to count, or a range too wide
// for a double, draw a chart without ticks on that axis.
TEST(SvgLiveGraph, ExtremeBalancesDrawAChartWithoutTicks) {
  // Near 1e300 neighbouring doubles are so far apart that adding a small margin changes nothing,
  // which leaves a range of zero. In the second case the difference, 3.4e308, is beyond the
  // largest double, about 1.8e308, and becomes infinite.
  constexpr double kCases[][2] = {{1e300, 1e300}, {-1.7e308, 1.7e308}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c[0]);
    SvgLiveGraphFactory factory;
    auto graph = factory.create("Live Stats", "Orvanta", "icon", c[0]);
    graph->update_graph("Orvanta", {0, 1}, {c[0], c[1]}, 0);
    graph->run();
    const auto elements = parse_xml(factory.windows()[0]->svg);
    ASSERT_NE(with_class(elements, "balance-curve"), nullptr);
  }
}

// A large balance's ticks group their thousands, so that 1,000,000 reads at
// a glance.
TEST(SvgLiveGraph, TheBalanceTicksGroupThousands) {
  SvgLiveGraphFactory factory;
  auto graph = factory.create("Live Stats", "Orvanta", "icon", 1e6);
  // The curve reaches 400 above and 400 below one million, which puts 1,000,000 in the middle of
  // the axis.
  graph->update_graph("Orvanta", {0, 1, 2}, {1e6, 1.0004e6, 0.9996e6}, 0);
  graph->run();
  std::vector<std::string> ticks;
  for (const Element& element : parse_xml(factory.windows()[0]->svg)) {
    // Both the grouped and the ungrouped form contain "000", so a label in the wrong form gets
    // into the list and is caught below.
    if (element.name == "text" && !element.text.empty() && element.text.find(',') != 0 &&
        element.text.find("000") != std::string::npos) {
      ticks.push_back(element.text);
    }
  }
  EXPECT_THAT(ticks, ::testing::Contains("1,000,000"));
  EXPECT_THAT(ticks, ::testing::Not(::testing::Contains("1000000")));
}

// A pause mark's rounds group their thousands too.
TEST(SvgLiveGraph, APauseMarkGroupsTheThousandsOfItsRound) {
  SvgLiveGraphFactory factory;
  auto graph = factory.create("Live Stats", "Orvanta", "icon", 100);
  graph->update_graph("Orvanta", {0, 1234567}, {100, 90}, 1);
  graph->update_graph("Pause: 00:01", {0, 1234567}, {100, 90}, 1);
  graph->run();
  const auto elements = parse_xml(factory.windows()[0]->svg);
  const auto mark = std::find_if(elements.begin(), elements.end(), [](const Element& e) {
    return e.attributes.count("class") != 0 && e.attributes.at("class") == "pause-mark";
  });
  ASSERT_NE(mark, elements.end());
  ASSERT_NE(mark + 1, elements.end());
  EXPECT_EQ((mark + 1)->text, "a pause after round 1,234,567");
}

// Where a name of a line stands: its text (its lines joined by a blank),
// its top and bottom (12 px text) and its left and right ends (7 px a
// character, generous).
struct LabelBox {
  std::string text;
  double top, bottom, left, right;
};

LabelBox label_box(const std::vector<Element>& elements, const std::string& name) {
  std::size_t i = 0;
  while (i < elements.size() && (elements[i].attributes.count("class") == 0 ||
                                 elements[i].attributes.at("class") != name)) {
    ++i;
  }
  EXPECT_LT(i, elements.size()) << name;
  if (i == elements.size()) return {};
  std::vector<const Element*> lines = {&elements[i]};
  if (elements[i].text.empty()) {
    lines.clear();
    for (std::size_t k = i + 1; k < elements.size() && elements[k].name == "tspan"; ++k) {
      lines.push_back(&elements[k]);
    }
  }
  LabelBox box{"", HUGE_VAL, -HUGE_VAL, HUGE_VAL, -HUGE_VAL};
  for (const Element* line : lines) {
    box.text += (box.text.empty() ? "" : " ") + line->text;
    const double y = std::stod(line->attributes.at("y"));
    const double x = std::stod(line->attributes.at("x"));
    box.top = std::min(box.top, y - 6);
    box.bottom = std::max(box.bottom, y + 6);
    box.left = std::min(box.left, x);
    box.right = std::max(box.right, x + 7.0 * static_cast<double>(line->text.size()));
  }
  return box;
}

// Every amount a person reads on the chart has two decimals, its thousands
// grouped and the currency; the names of the lines never touch, nor leave
// the page; each vertical axis's name stands beside its own numbers.
TEST(SvgLiveGraph, AmountsReadAsMoneyAndLabelsNeverTouch) {
  struct Case {
    const char* name;
    double start, goal_balance, floor;
    std::vector<double> balances;
    const char* goal_text;
    const char* start_text;
    const char* title_end;
  };
  const Case kCases[] = {
      {"a small run",
       100,
       110,
       50,
       {100, 96, 110},
       "goal 110.00 USD",
       "start 100.00 USD",
       "final balance 110.00 USD"},
      {"a billion, the goal near the start",
       1e9,
       1000080000,
       999e6,
       {1e9, 1000040000, 1000080000},
       "goal 1,000,080,000.00 USD",
       "start 1,000,000,000.00 USD",
       "final balance 1,000,080,000.00 USD"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    SvgLiveGraphFactory factory({}, {c.goal_balance, c.floor}, {"USD", nullptr, nullptr});
    auto graph = factory.create("Live Stats", "Orvanta", "icon", c.start);
    std::vector<long long> spins;
    for (std::size_t i = 0; i < c.balances.size(); ++i) spins.push_back(static_cast<long long>(i));
    graph->update_graph("Orvanta", spins, c.balances, 1);
    graph->run();
    const auto elements = parse_xml(factory.windows()[0]->svg);
    const LabelBox goal = label_box(elements, "goal-line-label");
    const LabelBox start = label_box(elements, "start-line-label");
    EXPECT_EQ(goal.text, c.goal_text);
    EXPECT_EQ(start.text, c.start_text);
    EXPECT_THAT(with_class(elements, "title")->text, ::testing::EndsWith(c.title_end));
    // The two names apart, each within the page, right of the panel.
    EXPECT_TRUE(goal.bottom <= start.top || start.bottom <= goal.top)
        << goal.top << "-" << goal.bottom << " and " << start.top << "-" << start.bottom;
    const double width = std::stod(elements[0].attributes.at("width"));
    const double panel_right = std::stod(with_class(elements, "x-axis")->attributes.at("x2"));
    for (const LabelBox& label : {goal, start}) {
      EXPECT_LE(label.right, width) << label.text;
      EXPECT_GT(label.left, panel_right) << label.text;
    }
    // The balance axis's name right of the page's edge and left of its
    // widest number, which ends 8 px left of the axis.
    double widest = 0;
    for (const Element& e : elements) {
      if (e.name == "text" && e.attributes.count("text-anchor") != 0 &&
          e.attributes.at("text-anchor") == "end" && e.attributes.count("dominant-baseline") != 0 &&
          std::isdigit(static_cast<unsigned char>(e.text.front())) != 0) {
        widest = std::max(widest, 7.0 * static_cast<double>(e.text.size()));
      }
    }
    const double axis = std::stod(with_class(elements, "y-axis")->attributes.at("x1"));
    const double name_x = std::stod(with_class(elements, "y-label")->attributes.at("x"));
    EXPECT_LT(name_x + 7, axis - 8 - widest);
    EXPECT_GT(name_x, axis - 8 - widest - 30);
  }
}

// The lines are money as the host shows it: the amounts rounded, the sum
// rounded again, none where there is no goal or no loss limit.
TEST(SvgLiveGraph, TheLinesOfARunAreItsRoundedGoalBalanceAndLossFloor) {
  struct Case {
    const char* name;
    double initial_balance, goal, max_loss;
    // Empty where the matching input is HUGE_VAL, which stands for no goal or no limit.
    std::optional<double> goal_balance, loss_floor;
  };
  // In the second case 100.004 becomes 100, 0.105 becomes 0.10 (the nearest double lies just under
  // 0.105) and 20.006 becomes 20.01, giving 100.10 and 79.99. In the third, 0.1 + 0.2 is
  // 0.30000000000000004 as a double; without the second rounding the exact comparison with 0.3
  // would fail.
  const Case kCases[] = {
      {"whole amounts", 100, 10, 50, 110, 50},
      {"the amounts rounded first", 100.004, 0.105, 20.006, 100.1, 79.99},
      {"the sum rounded again", 0.1, 0.2, 0.3, 0.3, -0.2},
      {"no goal", 100, HUGE_VAL, 50, std::nullopt, 50},
      {"no loss limit", 100, 5, HUGE_VAL, 105, std::nullopt},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const ChartLines lines = chart_lines_for_run(c.initial_balance, c.goal, c.max_loss);
    EXPECT_EQ(lines.goal_balance, c.goal_balance);
    EXPECT_EQ(lines.loss_floor, c.loss_floor);
  }
}

// The chance of the goal now as the chart draws it: a panel under the
// stake, 0 to 100 % from its bottom to its top, by round on the spins' axis.
struct ChancePanelCase {
  const char* name;
  std::optional<double> at_start;
  // At most as many entries as the three spins the test draws, since each is compared with the
  // balance point of the same index.
  std::vector<double> percents;  // rounds 0, 1, ...
  const char* not_computed;
};

TEST(SvgLiveGraph, TheChanceOfTheGoalNowIsAPanelWithTheStartMarked) {
  const ChancePanelCase cases[] = {
      {"known throughout", 50, {50, 25, 100}, ""},
      {"dropped after a round", 50, {50, 25}, "after round 2 the balance differs"},
      {"never known", std::nullopt, {}, "the chain is too large"},
  };
  for (const ChancePanelCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto chance = std::make_shared<ChanceNowCurve>();
    chance->at_start = c.at_start;
    chance->not_computed = c.not_computed;
    for (std::size_t round = 0; round < c.percents.size(); ++round) {
      add_point(chance->points, static_cast<long long>(round), c.percents[round]);
    }
    // No goal line is set, so the panel has to appear because of the chance data alone, even when
    // that holds no points.
    SvgLiveGraphFactory factory({}, {}, ChartText{"EUR", {}, chance});
    auto graph = factory.create("Live Stats", "Orvanta", "icon", 100);
    graph->update_graph("Orvanta", {0, 1, 2}, {100, 99, 100.2}, 1);
    graph->run();
    const auto elements = parse_xml(factory.windows()[0]->svg);
    ASSERT_NE(with_class(elements, "chance-title"), nullptr);
    EXPECT_EQ(with_class(elements, "chance-title")->text, "chance of the goal now");
    const Element* axis = with_class(elements, "chance-x-axis");
    ASSERT_NE(axis, nullptr);
    // Both values are read from the axes, so the expectations below follow the panel if it is
    // moved or resized.
    const double bottom = std::stod(axis->attributes.at("y1"));
    const double top = std::stod(with_class(elements, "chance-y-axis")->attributes.at("y1"));
    // Under the stake panel, the spins' numbers and name under it, all within the chart.
    EXPECT_GT(top, std::stod(with_class(elements, "stake-x-axis")->attributes.at("y1")));
    EXPECT_GT(std::stod(with_class(elements, "x-label")->attributes.at("y")), bottom);
    EXPECT_LT(std::stod(with_class(elements, "x-label")->attributes.at("y")),
              std::stod(elements[0].attributes.at("height")));

    const Element* start = with_class(elements, "chance-start-line");
    const Element* start_label = with_class(elements, "chance-start-label");
    if (c.at_start) {
      ASSERT_NE(start, nullptr);
      // A start of 50 % lies halfway between bottom and top.
      EXPECT_NEAR(std::stod(start->attributes.at("y1")), (top + bottom) / 2, 0.01);
      EXPECT_EQ(start_label->text, "start 50.00 %");
    } else {
      EXPECT_EQ(start, nullptr);
      EXPECT_EQ(start_label, nullptr);
    }
    const auto points = points_of(*with_class(elements, "chance-curve"));
    // The curve ends with the last known round: two percents give two points under a balance curve
    // of three.
    ASSERT_EQ(points.size(), c.percents.size());
    const auto balance = points_of(*with_class(elements, "balance-curve"));
    for (std::size_t i = 0; i < points.size(); ++i) {
      EXPECT_NEAR(points[i].first, balance[i].first, 0.01);  // round i under spin i
      // 25 % lies a quarter of the way up from the bottom and 100 % at the top, where y is
      // smallest.
      EXPECT_NEAR(points[i].second, bottom - c.percents[i] / 100 * (bottom - top), 0.01);
    }
    const Element* why = with_class(elements, "chance-not-computed");
    // The note is drawn just when there is a reason to give, whether or not some rounds are known.
    if (*c.not_computed == '\0') {
      EXPECT_EQ(why, nullptr);
    } else {
      ASSERT_NE(why, nullptr);
      EXPECT_EQ(why->text, std::string("not computed: ") + c.not_computed);
    }
  }
}

TEST(SvgLiveGraph, WithoutTheChanceOfTheGoalNowThereIsNoPanelForIt) {
  SvgLiveGraphFactory factory({}, {}, ChartText{"EUR", {}, nullptr});
  auto graph = factory.create("Live Stats", "Orvanta", "icon", 100);
  graph->update_graph("Orvanta", {0, 1}, {100, 99}, 1);
  graph->run();
  const std::string& svg = factory.windows()[0]->svg;
  // Searching the whole text covers class names, titles and labels at once.
  EXPECT_EQ(svg.find("chance"), std::string::npos);
  // The chart keeps its size and the spins' numbers under the stake panel.
  const auto elements = parse_xml(svg);
  // Compared as text, so the two decimals matter as well as the size. A deliberate change of the
  // layout has to change these numbers too.
  EXPECT_EQ(elements[0].attributes.at("height"), "620.00");
  EXPECT_EQ(with_class(elements, "x-label")->attributes.at("y"), "585.00");
}

// The refusal must come before anything is recorded: after the exception the window shows no trace
// of the update.
TEST(SvgLiveGraph, SequencesOfDifferentLengthsAreRefused) {
  SvgLiveGraphFactory factory;
  auto graph = factory.create("Live Stats", "Orvanta", "icon", 100);
  EXPECT_THROW(graph->update_graph("Orvanta", {0, 1}, {100}, 1), std::invalid_argument);
  EXPECT_TRUE(factory.windows()[0]->updates.empty());
}

// The line under the title counts the rounds drawn, each point after the
// first, however far the curve was thinned.
TEST(SvgLiveGraph, CountsTheRoundsItDrew) {
  struct Case {
    const char* name;
    long long points;
    const char* counted;
  };
  constexpr Case kCases[] = {
      {"the start alone", 1, " 0 rounds,"},
      {"one round", 2, " 1 round,"},
      {"a thinned curve", 5001, " 5,000 rounds,"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    SvgLiveGraphFactory factory({}, {}, {});
    auto graph = factory.create("Live Stats", "Orvanta", "icon", 100);
    std::vector<long long> spins;
    std::vector<double> balances;
    for (long long n = 0; n < c.points; ++n) {
      spins.push_back(n);
      balances.push_back(100.0 + static_cast<double>(n % 7));
    }
    graph->update_graph("Orvanta", spins, balances, 1);
    graph->run();
    EXPECT_THAT(with_class(parse_xml(factory.windows()[0]->svg), "label")->text,
                HasSubstr(c.counted));
  }
}

}  // namespace
}  // namespace orvanta::simhost
