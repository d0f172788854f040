#include "simhost/svg_live_graph.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <utility>

#include "simhost/join.h"
#include "simhost/text.h"
#include "strategy/rules/money.h"

namespace orvanta::simhost {

namespace {

constexpr double kWidth = 900;
constexpr double kHeight = 500;
constexpr double kLeft = 80;     // room for the balance ticks
constexpr double kRight = 750;   // room for the line labels beyond it
constexpr double kTop = 60;      // room for the title and the label
constexpr double kBottom = 440;  // room for the spin ticks

std::string coordinate(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

// Ticks at whole multiples of 1, 2 or 5 times a power of ten, about
// `wanted` of them over [low, high].
struct Ticks {
  double step;
  int decimals;
  std::vector<double> values;
};

Ticks nice_ticks(double low, double high, int wanted, bool whole) {
  const double raw = (high - low) / wanted;
  // A range too wide for a double, or too narrow for its values to differ
  // (balances near 1e300), has no ticks to place.
  if (!(raw > 0) || !std::isfinite(raw) || !(std::fabs(low) / raw < 1e15)) return {1, 0, {}};
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  double step = 10 * power;
  for (const double factor : {1.0, 2.0, 5.0}) {
    if (factor * power >= raw) {
      step = factor * power;
      break;
    }
  }
  if (whole) step = std::max(step, 1.0);
  const int decimals = std::max(0, -static_cast<int>(std::floor(std::log10(step) + 1e-9)));
  Ticks ticks{step, decimals, {}};
  for (double k = std::ceil(low / step - 1e-9); k * step <= high + step * 1e-9; ++k) {
    ticks.values.push_back(k * step);
  }
  return ticks;
}

std::string tick_text(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  std::string result = text;
  return result == "-0" ? "0" : result;
}

}  // namespace

ChartLines chart_lines_for_run(double initial_balance, double goal, double max_loss) {
  const auto finite_line = [](double level) -> std::optional<double> {
    if (!std::isfinite(level)) return std::nullopt;
    return level;
  };
  const double start = round2(initial_balance);
  return {finite_line(round2(start + round2(goal))), finite_line(round2(start - round2(max_loss)))};
}

std::string balance_chart_svg(const GraphWindow& window, const ChartLines& lines) {
  static const GraphUpdate kNoUpdate{};
  const GraphUpdate& latest = window.updates.empty() ? kNoUpdate : window.updates.back();
  const std::vector<long long>& spins = window.spins;
  const std::vector<double>& balances = window.balances;

  double x_low = 0;
  double x_high = 1;
  for (const long long spin : spins) {
    x_low = std::min(x_low, static_cast<double>(spin));
    x_high = std::max(x_high, static_cast<double>(spin));
  }
  std::vector<double> levels = balances;
  levels.push_back(window.initial_balance);
  if (lines.goal_balance) levels.push_back(*lines.goal_balance);
  if (lines.loss_floor) levels.push_back(*lines.loss_floor);
  double y_low = *std::min_element(levels.begin(), levels.end());
  double y_high = *std::max_element(levels.begin(), levels.end());
  if (y_high - y_low < 1e-9) {
    y_low -= 1;
    y_high += 1;
  }
  const double padding = (y_high - y_low) * 0.05;
  y_low -= padding;
  y_high += padding;

  const auto to_x = [&](double spin) {
    return kLeft + (spin - x_low) / (x_high - x_low) * (kRight - kLeft);
  };
  const auto to_y = [&](double balance) {
    return kBottom - (balance - y_low) / (y_high - y_low) * (kBottom - kTop);
  };

  std::string svg;
  svg += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + coordinate(kWidth) +
         "\" height=\"" + coordinate(kHeight) + "\" viewBox=\"0 0 " + coordinate(kWidth) + " " +
         coordinate(kHeight) + "\" font-family=\"sans-serif\" font-size=\"12\">\n";
  svg += "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
  svg += "<text class=\"title\" x=\"" + coordinate(kWidth / 2) +
         "\" y=\"24\" text-anchor=\"middle\" font-size=\"18\">" +
         xml_text(window.title + ": " + window.name) + "</text>\n";
  svg += "<text class=\"label\" x=\"" + coordinate(kWidth / 2) +
         "\" y=\"44\" text-anchor=\"middle\">" +
         xml_text(latest.label + " - stake " + amount_text(latest.stake)) + "</text>\n";

  // Axes, ticks and their labels.
  svg += "<g class=\"axes\" stroke=\"black\">\n";
  svg += "<line class=\"x-axis\" x1=\"" + coordinate(kLeft) + "\" y1=\"" + coordinate(kBottom) +
         "\" x2=\"" + coordinate(kRight) + "\" y2=\"" + coordinate(kBottom) + "\"/>\n";
  svg += "<line class=\"y-axis\" x1=\"" + coordinate(kLeft) + "\" y1=\"" + coordinate(kTop) +
         "\" x2=\"" + coordinate(kLeft) + "\" y2=\"" + coordinate(kBottom) + "\"/>\n";
  svg += "</g>\n";
  const Ticks x_ticks = nice_ticks(x_low, x_high, 10, true);
  svg += "<g class=\"x-ticks\">\n";
  for (const double tick : x_ticks.values) {
    const std::string x = coordinate(to_x(tick));
    svg += "<line x1=\"" + x + "\" y1=\"" + coordinate(kBottom) + "\" x2=\"" + x + "\" y2=\"" +
           coordinate(kBottom + 5) + "\" stroke=\"black\"/>";
    svg += "<text x=\"" + x + "\" y=\"" + coordinate(kBottom + 20) + "\" text-anchor=\"middle\">" +
           tick_text(tick, x_ticks.decimals) + "</text>\n";
  }
  svg += "</g>\n";
  const Ticks y_ticks = nice_ticks(y_low, y_high, 8, false);
  svg += "<g class=\"y-ticks\">\n";
  for (const double tick : y_ticks.values) {
    const std::string y = coordinate(to_y(tick));
    svg += "<line x1=\"" + coordinate(kLeft - 5) + "\" y1=\"" + y + "\" x2=\"" + coordinate(kLeft) +
           "\" y2=\"" + y + "\" stroke=\"black\"/>";
    svg += "<text x=\"" + coordinate(kLeft - 8) + "\" y=\"" + y +
           "\" text-anchor=\"end\" dominant-baseline=\"middle\">" +
           tick_text(tick, y_ticks.decimals) + "</text>\n";
  }
  svg += "</g>\n";
  svg += "<text class=\"x-label\" x=\"" + coordinate((kLeft + kRight) / 2) + "\" y=\"" +
         coordinate(kBottom + 45) + "\" text-anchor=\"middle\">spin</text>\n";
  svg += "<text class=\"y-label\" x=\"20\" y=\"" + coordinate((kTop + kBottom) / 2) +
         "\" text-anchor=\"middle\" transform=\"rotate(-90 20 " + coordinate((kTop + kBottom) / 2) +
         ")\">balance</text>\n";

  // The levels, dashed, each named at its right end.
  const auto level_line = [&](const char* name, const char* caption, double level,
                              const char* colour) {
    const std::string y = coordinate(to_y(level));
    svg += "<line class=\"" + std::string(name) + "\" x1=\"" + coordinate(kLeft) + "\" y1=\"" + y +
           "\" x2=\"" + coordinate(kRight) + "\" y2=\"" + y + "\" stroke=\"" + colour +
           "\" stroke-dasharray=\"6 4\"/>\n";
    svg += "<text class=\"" + std::string(name) + "-label\" x=\"" + coordinate(kRight + 6) +
           "\" y=\"" + y + "\" dominant-baseline=\"middle\" fill=\"" + colour + "\">" + caption +
           " " + amount_text(level) + "</text>\n";
  };
  level_line("start-line", "start", window.initial_balance, "gray");
  if (lines.goal_balance) level_line("goal-line", "goal", *lines.goal_balance, "green");
  if (lines.loss_floor) level_line("loss-floor-line", "loss floor", *lines.loss_floor, "red");

  std::size_t point = 0;
  const std::string points = join(spins, " ", [&](long long spin) {
    return coordinate(to_x(static_cast<double>(spin))) + "," + coordinate(to_y(balances[point++]));
  });
  svg +=
      "<polyline class=\"balance-curve\" fill=\"none\" stroke=\"steelblue\" "
      "stroke-width=\"2\" points=\"" +
      points + "\"/>\n";
  svg += "</svg>\n";
  return svg;
}

SvgLiveGraph::SvgLiveGraph(std::shared_ptr<GraphWindow> window, ChartLines lines,
                           std::filesystem::path out_dir)
    : window_(std::move(window)), lines_(lines), out_dir_(std::move(out_dir)) {}

namespace {

// Adds the point that follows the curve's latest one, thinning as the
// header says.
void add_point(GraphWindow& window, long long spin, double balance) {
  auto& spins = window.spins;
  auto& balances = window.balances;
  // The latest point stays only while it is the latest, unless it lies on
  // the stride.
  if (!spins.empty() && (window.curve_length - 1) % window.stride != 0) {
    spins.pop_back();
    balances.pop_back();
  }
  spins.push_back(spin);
  balances.push_back(balance);
  ++window.curve_length;
  if (spins.size() <= kChartPoints) return;
  // Every other point on the stride goes; the latest stays.
  window.stride *= 2;
  std::size_t kept = 0;
  for (std::size_t j = 0; j + 1 < spins.size(); j += 2, ++kept) {
    spins[kept] = spins[j];
    balances[kept] = balances[j];
  }
  spins[kept] = spins.back();
  balances[kept] = balances.back();
  spins.resize(kept + 1);
  balances.resize(kept + 1);
}

}  // namespace

void SvgLiveGraph::update_graph(std::string_view label, const std::vector<long long>& spins,
                                const std::vector<double>& balances, double stake) {
  if (spins.size() != balances.size()) {
    throw std::invalid_argument("update_graph: " + std::to_string(spins.size()) + " spins but " +
                                std::to_string(balances.size()) + " balances");
  }
  GraphWindow& window = *window_;
  window.updates.push_back({std::string(label), spins.size(), stake});
  while (window.updates.size() > kKeptUpdates) window.updates.pop_front();
  ++window.update_count;
  const std::size_t length = window.curve_length;
  const bool same_end = length > 0 && length <= spins.size() &&
                        spins[length - 1] == window.spins.back() &&
                        balances[length - 1] == window.balances.back();
  std::size_t from = length;
  if (!same_end) {
    window.spins.clear();
    window.balances.clear();
    window.curve_length = 0;
    window.stride = 1;
    from = 0;
  }
  for (std::size_t i = from; i < spins.size(); ++i) add_point(window, spins[i], balances[i]);
}

void SvgLiveGraph::keep_alive() { ++window_->keep_alives; }

void SvgLiveGraph::run() {
  ++window_->runs;
  window_->svg = balance_chart_svg(*window_, lines_);
  if (out_dir_.empty()) return;
  if (window_->file.empty()) {
    std::filesystem::create_directories(out_dir_);
    for (long long n = 1;; ++n) {
      auto file = out_dir_ / ("live-stats-" + std::to_string(n) + ".svg");
      if (!std::filesystem::exists(file)) {
        window_->file = std::move(file);
        break;
      }
    }
  }
  std::ofstream out(window_->file, std::ios::binary);
  out << window_->svg;
  out.close();
  if (!out) throw std::runtime_error("cannot write " + window_->file.string());
}

std::unique_ptr<LiveGraph> SvgLiveGraphFactory::create(std::string_view title,
                                                       std::string_view name,
                                                       std::string_view icon_path,
                                                       double initial_balance) {
  auto window = std::make_shared<GraphWindow>();
  window->title = title;
  window->name = name;
  window->icon_path = icon_path;
  window->initial_balance = initial_balance;
  windows_.push_back(window);
  return std::make_unique<SvgLiveGraph>(std::move(window), lines_, out_dir_);
}

}  // namespace orvanta::simhost
