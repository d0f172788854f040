// The statistics window of the embedded host: what it keeps and the chart
// it draws.

#include "simhost/svg_live_graph.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace orvanta::simhost {
namespace {

using ::testing::HasSubstr;

struct Element {
  std::string name;
  std::map<std::string, std::string> attributes;
  std::string text;  // character data directly inside
};

// A small XML reader, enough for the chart: checks that every tag is
// closed in order and that attributes are quoted, and lists the elements.
// Fails the test (and returns what it has) on the first fault.
std::vector<Element> parse_xml(const std::string& xml) {
  std::vector<Element> elements;
  std::vector<std::size_t> open;
  std::size_t at = 0;
  if (xml.rfind("<?xml", 0) == 0) at = xml.find("?>") + 2;
  while (at < xml.size()) {
    const std::size_t lt = xml.find('<', at);
    if (lt == std::string::npos) {
      EXPECT_EQ(xml.find_first_not_of(" \n", at), std::string::npos) << "text after the root";
      break;
    }
    if (!open.empty()) elements[open.back()].text += xml.substr(at, lt - at);
    const std::size_t gt = xml.find('>', lt);
    if (gt == std::string::npos) {
      ADD_FAILURE() << "unclosed tag at " << lt;
      return elements;
    }
    std::string tag = xml.substr(lt + 1, gt - lt - 1);
    at = gt + 1;
    if (tag.front() == '/') {
      if (open.empty() || elements[open.back()].name != tag.substr(1)) {
        ADD_FAILURE() << "</" << tag.substr(1) << "> closes nothing open";
        return elements;
      }
      open.pop_back();
      continue;
    }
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
      if (eq == std::string::npos || eq + 1 >= rest.size() || rest[eq + 1] != '"') {
        ADD_FAILURE() << "unquoted attribute in <" << tag << ">";
        return elements;
      }
      const std::size_t close = rest.find('"', eq + 2);
      if (close == std::string::npos) {
        ADD_FAILURE() << "unclosed attribute in <" << tag << ">";
        return elements;
      }
      element.attributes[rest.substr(i, eq - i)] = rest.substr(eq + 2, close - eq - 2);
      i = close + 1;
    }
    elements.push_back(element);
    if (!empty) open.push_back(elements.size() - 1);
  }
  EXPECT_TRUE(open.empty()) << "unclosed elements";
  return elements;
}

const Element* with_class(const std::vector<Element>& elements, const std::string& name) {
  for (const auto& element : elements) {
    const auto found = element.attributes.find("class");
    if (found != element.attributes.end() && found->second == name) return &element;
  }
  return nullptr;
}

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
  SvgLiveGraphFactory factory(dir, {110.0, 50.0});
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
  EXPECT_EQ(with_class(elements, "title")->text, "Live Stats: Orvanta");
  EXPECT_THAT(with_class(elements, "label")->text, HasSubstr("Orvanta"));
  EXPECT_EQ(with_class(elements, "x-label")->text, "spin");
  EXPECT_EQ(with_class(elements, "y-label")->text, "balance");
  ASSERT_NE(with_class(elements, "x-axis"), nullptr);
  ASSERT_NE(with_class(elements, "y-axis"), nullptr);
  EXPECT_THAT(with_class(elements, "goal-line-label")->text, HasSubstr("110.0"));
  EXPECT_THAT(with_class(elements, "loss-floor-line-label")->text, HasSubstr("50.0"));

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

TEST(SvgLiveGraph, WithoutUpdatesOrFolderItDrawsInMemory) {
  SvgLiveGraphFactory factory;
  auto graph = factory.create("Live Stats & more", "Orvanta", "icon", 100);
  graph->run();
  const GraphWindow& window = *factory.windows()[0];
  EXPECT_TRUE(window.file.empty());
  const auto elements = parse_xml(window.svg);
  EXPECT_EQ(with_class(elements, "title")->text, "Live Stats &amp; more: Orvanta");
  EXPECT_EQ(with_class(elements, "goal-line"), nullptr);
  EXPECT_NE(with_class(elements, "start-line"), nullptr);
  EXPECT_EQ(with_class(elements, "balance-curve")->attributes.at("points"), "");
}

TEST(SvgLiveGraph, KeepsTheLatestCurveWhicheverWayItChanged) {
  SvgLiveGraphFactory factory;
  auto graph = factory.create("Live Stats", "Orvanta", "icon", 100);
  const GraphWindow& window = *factory.windows()[0];
  struct Step {
    const char* name;
    std::vector<long long> spins;
    std::vector<double> balances;
  };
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
  EXPECT_EQ(window.updates.size(), std::size(kSteps));
}

// A long run's curve is thinned as it grows: its first point, every
// stride-th point and its latest point, never more than kChartPoints; its
// updates are kept only the latest, with their count.
TEST(SvgLiveGraph, ALongCurveIsThinnedAndItsLatestPointKept) {
  SvgLiveGraphFactory factory;
  auto graph = factory.create("Live Stats", "Orvanta", "icon", 100);
  const GraphWindow& window = *factory.windows()[0];
  std::vector<long long> spins;
  std::vector<double> balances;
  constexpr std::size_t kRounds = 3 * kChartPoints + 7;
  for (std::size_t i = 0; i < kRounds; ++i) {
    spins.push_back(static_cast<long long>(i));
    balances.push_back(100 + static_cast<double>(i % 13));
    graph->update_graph("Orvanta", spins, balances, 1);
    ASSERT_LE(window.spins.size(), kChartPoints);
    ASSERT_EQ(window.spins.back(), spins.back());
    ASSERT_EQ(window.balances.back(), balances.back());
  }
  EXPECT_EQ(window.curve_length, kRounds);
  EXPECT_GT(window.spins.size(), kChartPoints / 2);
  for (std::size_t j = 0; j + 1 < window.spins.size(); ++j) {
    SCOPED_TRACE(j);
    ASSERT_EQ(window.spins[j], static_cast<long long>(j * window.stride));
    ASSERT_EQ(window.balances[j], balances[j * window.stride]);
  }
  EXPECT_EQ(window.update_count, static_cast<long long>(kRounds));
  EXPECT_EQ(window.updates.size(), kKeptUpdates);
  EXPECT_EQ(window.updates.back().points, kRounds);

  // A curve that changed before its end is taken afresh.
  graph->update_graph("Orvanta", {0, 1}, {100, 98}, 1);
  EXPECT_EQ(window.spins, (std::vector<long long>{0, 1}));
  EXPECT_EQ(window.stride, 1u);
}

// Balances too large for their differences to count, or a range too wide
// for a double, draw a chart without ticks on that axis.
TEST(SvgLiveGraph, ExtremeBalancesDrawAChartWithoutTicks) {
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

// The lines are money as the host shows it: the amounts rounded, the sum
// rounded again, none where there is no goal or no loss limit.
TEST(SvgLiveGraph, TheLinesOfARunAreItsRoundedGoalBalanceAndLossFloor) {
  struct Case {
    const char* name;
    double initial_balance, goal, max_loss;
    std::optional<double> goal_balance, loss_floor;
  };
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

TEST(SvgLiveGraph, SequencesOfDifferentLengthsAreRefused) {
  SvgLiveGraphFactory factory;
  auto graph = factory.create("Live Stats", "Orvanta", "icon", 100);
  EXPECT_THROW(graph->update_graph("Orvanta", {0, 1}, {100}, 1), std::invalid_argument);
  EXPECT_TRUE(factory.windows()[0]->updates.empty());
}

}  // namespace
}  // namespace orvanta::simhost
