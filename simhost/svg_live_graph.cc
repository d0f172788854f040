#include "simhost/svg_live_graph.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <utility>

#include "platform/regular_file.h"
#include "simhost/join.h"
#include "simhost/text.h"
#include "strategy/rules/money.h"

namespace orvanta::simhost {

namespace {

constexpr double kWidth = 960;
constexpr double kHeight = 620;
constexpr double kLeft = 115;      // room for the balance ticks
constexpr double kRight = 800;     // room for the line labels beyond it
constexpr double kTop = 70;        // room for the title and the label
constexpr double kBottom = 400;    // of the balance panel
constexpr double kStakeTop = 440;  // the stake panel
constexpr double kStakeBottom = 540;
// A goal or floor line is drawn while it lies within this share of the
// curve's height beyond it; farther, the curve would shrink to a band.
constexpr double kNearShare = 0.5;
constexpr std::string_view kPauseLabel = "Pause: ";

// An amount as the host shows it, but never in exponent form, which a
// label of a large balance would otherwise take.
std::string level_text(double value) {
  std::string text = amount_text(value);
  if (text.find('e') == std::string::npos || !(std::fabs(value) < 1e15)) return text;
  char fixed[64];
  std::snprintf(fixed, sizeof fixed, "%.2f", value);
  text = fixed;
  if (text.size() > 3 && text.compare(text.size() - 1, 1, "0") == 0) text.pop_back();
  return text;
}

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

std::string balance_chart_svg(const GraphWindow& window, const ChartLines& lines,
                              const std::string& currency,
                              const std::optional<std::string>& outcome) {
  static const GraphUpdate kNoUpdate{};
  const GraphUpdate& latest = window.updates.empty() ? kNoUpdate : window.updates.back();
  const std::vector<long long>& spins = window.spins;
  const std::vector<double>& balances = window.balances;
  const std::string in_currency = currency.empty() ? "" : " " + currency;

  double x_low = 0;
  double x_high = 1;
  for (const long long spin : spins) {
    x_low = std::min(x_low, static_cast<double>(spin));
    x_high = std::max(x_high, static_cast<double>(spin));
  }
  double data_low = window.initial_balance;
  double data_high = window.initial_balance;
  for (const double balance : balances) {
    data_low = std::min(data_low, balance);
    data_high = std::max(data_high, balance);
  }
  const double near = std::max(data_high - data_low, 1e-9) * kNearShare;
  const auto is_near = [&](const std::optional<double>& level) {
    return level && *level >= data_low - near && *level <= data_high + near;
  };
  double y_low = data_low;
  double y_high = data_high;
  for (const auto& level : {lines.goal_balance, lines.loss_floor}) {
    if (!is_near(level)) continue;
    y_low = std::min(y_low, *level);
    y_high = std::max(y_high, *level);
  }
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

  std::string title = window.title + ": " + window.name;
  if (!balances.empty()) {
    title += " - " + (outcome ? *outcome + ", " : std::string()) + "final balance " +
             level_text(balances.back()) + in_currency;
  }
  std::string label = latest.label;
  if (!spins.empty()) {
    label += " - spins " + std::to_string(spins.front()) + " to " + std::to_string(spins.back());
  }
  label += ", " + std::to_string(window.pauses) + (window.pauses == 1 ? " pause" : " pauses");

  std::string svg;
  svg += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + coordinate(kWidth) +
         "\" height=\"" + coordinate(kHeight) + "\" viewBox=\"0 0 " + coordinate(kWidth) + " " +
         coordinate(kHeight) + "\" font-family=\"sans-serif\" font-size=\"12\">\n";
  svg += "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
  svg += "<text class=\"title\" x=\"" + coordinate(kWidth / 2) +
         "\" y=\"26\" text-anchor=\"middle\" font-size=\"18\">" + xml_text(title) + "</text>\n";
  svg += "<text class=\"label\" x=\"" + coordinate(kWidth / 2) +
         "\" y=\"48\" text-anchor=\"middle\" fill=\"#444\">" + xml_text(label) + "</text>\n";

  // Axes, ticks and their labels.
  const auto axis = [&](const char* name, double x1, double y1, double x2, double y2) {
    svg += "<line class=\"" + std::string(name) + "\" x1=\"" + coordinate(x1) + "\" y1=\"" +
           coordinate(y1) + "\" x2=\"" + coordinate(x2) + "\" y2=\"" + coordinate(y2) + "\"/>\n";
  };
  svg += "<g class=\"axes\" stroke=\"black\">\n";
  axis("x-axis", kLeft, kBottom, kRight, kBottom);
  axis("y-axis", kLeft, kTop, kLeft, kBottom);
  axis("stake-x-axis", kLeft, kStakeBottom, kRight, kStakeBottom);
  axis("stake-y-axis", kLeft, kStakeTop, kLeft, kStakeBottom);
  svg += "</g>\n";
  const Ticks x_ticks = nice_ticks(x_low, x_high, 10, true);
  svg += "<g class=\"x-ticks\">\n";
  for (const double tick : x_ticks.values) {
    const std::string x = coordinate(to_x(tick));
    svg += "<line x1=\"" + x + "\" y1=\"" + coordinate(kStakeBottom) + "\" x2=\"" + x + "\" y2=\"" +
           coordinate(kStakeBottom + 5) + "\" stroke=\"black\"/>";
    svg += "<line x1=\"" + x + "\" y1=\"" + coordinate(kBottom) + "\" x2=\"" + x + "\" y2=\"" +
           coordinate(kBottom + 4) + "\" stroke=\"black\"/>";
    svg += "<text x=\"" + x + "\" y=\"" + coordinate(kStakeBottom + 20) +
           "\" text-anchor=\"middle\">" + tick_text(tick, x_ticks.decimals) + "</text>\n";
  }
  svg += "</g>\n";
  const auto y_axis_ticks = [&](const char* name, const Ticks& ticks, const auto& place) {
    svg += "<g class=\"" + std::string(name) + "\">\n";
    for (const double tick : ticks.values) {
      const std::string y = coordinate(place(tick));
      svg += "<line x1=\"" + coordinate(kLeft - 5) + "\" y1=\"" + y + "\" x2=\"" +
             coordinate(kLeft) + "\" y2=\"" + y + "\" stroke=\"black\"/>";
      svg += "<line x1=\"" + coordinate(kLeft) + "\" y1=\"" + y + "\" x2=\"" + coordinate(kRight) +
             "\" y2=\"" + y + "\" stroke=\"#eee\"/>";
      svg += "<text x=\"" + coordinate(kLeft - 8) + "\" y=\"" + y +
             "\" text-anchor=\"end\" dominant-baseline=\"middle\">" +
             tick_text(tick, ticks.decimals) + "</text>\n";
    }
    svg += "</g>\n";
  };
  y_axis_ticks("y-ticks", nice_ticks(y_low, y_high, 8, false), to_y);

  double stake_high = 0;
  for (const CurveColumn& column : window.columns) stake_high = std::max(stake_high, column.stake);
  if (!(stake_high > 0) || !std::isfinite(stake_high)) stake_high = 1;
  const Ticks stake_ticks = nice_ticks(0, stake_high, 3, false);
  if (!stake_ticks.values.empty()) stake_high = std::max(stake_high, stake_ticks.values.back());
  const auto to_stake_y = [&](double stake) {
    return kStakeBottom - stake / stake_high * (kStakeBottom - kStakeTop);
  };
  y_axis_ticks("stake-ticks", stake_ticks, to_stake_y);

  const auto vertical_text = [&](const char* name, double y, const std::string& text) {
    svg += "<text class=\"" + std::string(name) + "\" x=\"16\" y=\"" + coordinate(y) +
           "\" text-anchor=\"middle\" transform=\"rotate(-90 16 " + coordinate(y) + ")\">" +
           xml_text(text) + "</text>\n";
  };
  svg += "<text class=\"x-label\" x=\"" + coordinate((kLeft + kRight) / 2) + "\" y=\"" +
         coordinate(kStakeBottom + 45) + "\" text-anchor=\"middle\">spin</text>\n";
  vertical_text("y-label", (kTop + kBottom) / 2,
                currency.empty() ? "balance" : "balance (" + currency + ")");
  vertical_text("stake-label", (kStakeTop + kStakeBottom) / 2,
                currency.empty() ? "stake" : "stake (" + currency + ")");

  // The levels, dashed, each named at its right end; a far one is only
  // named, at the edge it lies beyond.
  std::vector<double> label_ys;
  const auto level_line = [&](const char* name, const char* caption, double level,
                              const char* colour) {
    const std::string text = std::string(caption) + " " + level_text(level);
    if (level > y_high || level < y_low) {
      const bool above = level > y_high;
      svg += "<text class=\"" + std::string(name) + "-label off-scale\" x=\"" +
             coordinate(kRight - 4) + "\" y=\"" + coordinate(above ? kTop + 14 : kBottom - 8) +
             "\" text-anchor=\"end\" fill=\"" + colour + "\">" + xml_text(text) +
             (above ? " (above the scale)" : " (below the scale)") + "</text>\n";
      return;
    }
    const std::string y = coordinate(to_y(level));
    svg += "<line class=\"" + std::string(name) + "\" x1=\"" + coordinate(kLeft) + "\" y1=\"" + y +
           "\" x2=\"" + coordinate(kRight) + "\" y2=\"" + y + "\" stroke=\"" + colour +
           "\" stroke-dasharray=\"6 4\"/>\n";
    // A label too close to one drawn before moves off it, away from it.
    double label_y = to_y(level);
    for (bool moved = true; moved;) {
      moved = false;
      for (const double taken : label_ys) {
        if (std::fabs(label_y - taken) < 13) {
          label_y = label_y >= taken ? taken + 13 : taken - 13;
          moved = true;
        }
      }
    }
    label_ys.push_back(label_y);
    svg += "<text class=\"" + std::string(name) + "-label\" x=\"" + coordinate(kRight + 6) +
           "\" y=\"" + coordinate(label_y) + "\" dominant-baseline=\"middle\" fill=\"" + colour +
           "\">" + xml_text(text) + "</text>\n";
  };
  level_line("start-line", "start", window.initial_balance, "gray");
  if (lines.goal_balance) level_line("goal-line", "goal", *lines.goal_balance, "green");
  if (lines.loss_floor) level_line("loss-floor-line", "loss floor", *lines.loss_floor, "red");

  // The stake of each column, from its first spin to the next column's.
  std::string steps;
  for (std::size_t i = 0; i < window.columns.size(); ++i) {
    const CurveColumn& column = window.columns[i];
    const double from = to_x(static_cast<double>(column.first_spin));
    const double to = i + 1 < window.columns.size()
                          ? to_x(static_cast<double>(window.columns[i + 1].first_spin))
                          : to_x(static_cast<double>(spins.back()));
    steps += (i == 0 ? "M" : "L") + coordinate(from) + "," + coordinate(to_stake_y(column.stake)) +
             " H" + coordinate(to) + " ";
  }
  if (!steps.empty()) {
    steps += "V" + coordinate(kStakeBottom) + " H" +
             coordinate(to_x(static_cast<double>(window.columns.front().first_spin))) + " Z";
  }
  svg +=
      "<path class=\"stake-steps\" fill=\"#f2b36f\" fill-opacity=\"0.6\" stroke=\"#c9782c\" d=\"" +
      steps + "\"/>\n";

  // Pauses: a mark at the top of the balance panel where each column's
  // first pause began, and a faint line down through both panels.
  svg += "<g class=\"pause-marks\" fill=\"darkorange\" stroke=\"darkorange\">\n";
  for (const CurveColumn& column : window.columns) {
    if (column.pauses == 0) continue;
    const double x = to_x(static_cast<double>(column.pause_spin));
    svg += "<g class=\"pause-mark\"><title>" +
           (column.pauses == 1 ? "a pause at spin " + std::to_string(column.pause_spin)
                               : std::to_string(column.pauses) + " pauses from spin " +
                                     std::to_string(column.pause_spin)) +
           "</title><line x1=\"" + coordinate(x) + "\" y1=\"" + coordinate(kTop) + "\" x2=\"" +
           coordinate(x) + "\" y2=\"" + coordinate(kStakeBottom) +
           "\" stroke-opacity=\"0.25\"/><path d=\"M" + coordinate(x - 4) + "," +
           coordinate(kTop - 8) + " H" + coordinate(x + 4) + " L" + coordinate(x) + "," +
           coordinate(kTop) + " Z\" stroke=\"none\"/></g>\n";
  }
  svg += "</g>\n";

  std::size_t point = 0;
  const std::string points = join(spins, " ", [&](long long spin) {
    return coordinate(to_x(static_cast<double>(spin))) + "," + coordinate(to_y(balances[point++]));
  });
  svg +=
      "<polyline class=\"balance-curve\" fill=\"none\" stroke=\"steelblue\" "
      "stroke-width=\"1.5\" stroke-linejoin=\"round\" points=\"" +
      points + "\"/>\n";

  if (window.runs > 0 && !spins.empty()) {
    const std::string x = coordinate(to_x(static_cast<double>(spins.back())));
    const std::string y = coordinate(to_y(balances.back()));
    svg += "<g class=\"end-mark\"><line x1=\"" + x + "\" y1=\"" + coordinate(kTop) + "\" x2=\"" +
           x + "\" y2=\"" + coordinate(kStakeBottom) +
           "\" stroke=\"black\" stroke-dasharray=\"2 3\"/><circle cx=\"" + x + "\" cy=\"" + y +
           "\" r=\"4\" fill=\"steelblue\"/><text x=\"" + x + "\" y=\"" + coordinate(kTop - 4) +
           "\" text-anchor=\"middle\" font-weight=\"bold\">" + xml_text(outcome.value_or("end")) +
           "</text></g>\n";
  }
  svg += "</svg>\n";
  return svg;
}

SvgLiveGraph::SvgLiveGraph(std::shared_ptr<GraphWindow> window, ChartLines lines, ChartText text,
                           std::filesystem::path out_dir)
    : window_(std::move(window)),
      lines_(lines),
      text_(std::move(text)),
      out_dir_(std::move(out_dir)) {}

namespace {

void push_column_points(GraphWindow& window, const CurveColumn& column) {
  if (window.spins.empty() && column.low_at != 0 && column.high_at != 0) {
    window.spins.push_back(column.first_spin);
    window.balances.push_back(column.first);
  }
  const bool low_first = column.low_at <= column.high_at;
  window.spins.push_back(low_first ? column.low_spin : column.high_spin);
  window.balances.push_back(low_first ? column.low : column.high);
  if (column.low_at == column.high_at) return;
  window.spins.push_back(low_first ? column.high_spin : column.low_spin);
  window.balances.push_back(low_first ? column.high : column.low);
}

// The points of the last column and the latest point, after the settled
// ones.
void push_tail(GraphWindow& window, long long spin, double balance) {
  const CurveColumn& last = window.columns.back();
  push_column_points(window, last);
  const std::size_t at = window.curve_length - 1;
  if (last.low_at != at && last.high_at != at) {
    window.spins.push_back(spin);
    window.balances.push_back(balance);
  }
}

CurveColumn merged(const CurveColumn& a, const CurveColumn& b) {
  CurveColumn column = a;
  if (b.low < a.low) {
    column.low_at = b.low_at;
    column.low_spin = b.low_spin;
    column.low = b.low;
  }
  if (b.high > a.high) {
    column.high_at = b.high_at;
    column.high_spin = b.high_spin;
    column.high = b.high;
  }
  column.stake = std::max(a.stake, b.stake);
  column.pauses = a.pauses + b.pauses;
  if (a.pauses == 0) column.pause_spin = b.pause_spin;
  return column;
}

// Adds the point that follows the curve's latest one, thinning as the
// header says: only the last column's points and the latest point change.
void add_point(GraphWindow& window, long long spin, double balance) {
  auto& columns = window.columns;
  const std::size_t at = window.curve_length++;
  window.spins.resize(window.settled_points);
  window.balances.resize(window.settled_points);
  if (at / window.span == columns.size()) {
    if (!columns.empty()) {
      push_column_points(window, columns.back());
      window.settled_points = window.spins.size();
    }
    columns.push_back({spin, balance, at, at, spin, spin, balance, balance});
  } else {
    CurveColumn& column = columns.back();
    if (balance < column.low) {
      column.low_at = at;
      column.low_spin = spin;
      column.low = balance;
    }
    if (balance > column.high) {
      column.high_at = at;
      column.high_spin = spin;
      column.high = balance;
    }
  }
  if (columns.size() > kChartColumns) {
    window.span *= 2;
    std::size_t kept = 0;
    for (std::size_t j = 0; j < columns.size(); j += 2, ++kept) {
      columns[kept] = j + 1 < columns.size() ? merged(columns[j], columns[j + 1]) : columns[j];
    }
    columns.resize(kept);
    window.spins.clear();
    window.balances.clear();
    for (std::size_t j = 0; j + 1 < columns.size(); ++j) push_column_points(window, columns[j]);
    window.settled_points = window.spins.size();
  }
  push_tail(window, spin, balance);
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
    window.columns.clear();
    window.curve_length = 0;
    window.span = 1;
    window.settled_points = 0;
    window.pauses = 0;
    from = 0;
  }
  for (std::size_t i = from; i < spins.size(); ++i) add_point(window, spins[i], balances[i]);

  const bool pause = label.substr(0, kPauseLabel.size()) == kPauseLabel;
  if (!window.columns.empty()) {
    CurveColumn& column = window.columns.back();
    column.stake = std::max(column.stake, stake);
    if (pause && !window.in_pause) {
      if (column.pauses++ == 0) column.pause_spin = window.spins.back();
      ++window.pauses;
    }
  }
  window.in_pause = pause;
}

void SvgLiveGraph::keep_alive() { ++window_->keep_alives; }

void SvgLiveGraph::run() {
  ++window_->runs;
  window_->svg = balance_chart_svg(*window_, lines_, text_.currency,
                                   text_.outcome ? text_.outcome() : std::nullopt);
  if (out_dir_.empty()) return;
  if (window_->file.empty()) {
    // The first free N, claimed by creating the file: a window of another
    // run at the same time takes another N.
    std::filesystem::create_directories(out_dir_);
    auto created = platform::create_first_free(out_dir_, "live-stats-", ".svg");
    window_->file = std::move(created.path);
    created.file.write(window_->svg);
    return;
  }
  platform::RegularFile::open(window_->file, platform::FileAccess::kReplace).write(window_->svg);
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
  return std::make_unique<SvgLiveGraph>(std::move(window), lines_, text_, out_dir_);
}

}  // namespace orvanta::simhost
