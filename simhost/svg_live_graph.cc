#include "simhost/svg_live_graph.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <fstream>
#include <stdexcept>
#include <utility>

#include "base/join.h"
#include "base/number_text.h"
#include "platform/regular_file.h"
#include "simhost/axis_ticks.h"
#include "simhost/svg_writer.h"
#include "strategy/rules/money.h"

namespace orvanta::simhost {

namespace {

constexpr double kWidth = 960;
constexpr double kHeight = 620;
constexpr double kLeft = 135;      // room for the balance ticks, a billion grouped
constexpr double kRight = 800;     // room for the line labels beyond it
constexpr double kTop = 70;        // room for the title and the label
constexpr double kBottom = 400;    // of the balance panel
constexpr double kStakeTop = 440;  // the stake panel
constexpr double kStakeBottom = 540;
// The panel of the chance of the goal now, when there is one: under the
// stake panel, the rounds' numbers under it and the chart that much taller.
constexpr double kChanceTop = 585;
constexpr double kChanceBottom = 685;
// 620 + (685 - 540) = 765, which leaves the same 80 under the lowest panel as the shorter chart
// has, room for the spins' numbers and the axis name.
constexpr double kChanceHeight = kHeight + (kChanceBottom - kStakeBottom);
// A goal or floor line is drawn while it lies within this share of the
// curve's height beyond it; farther, the curve would shrink to a band.
constexpr double kNearShare = 0.5;
// update_graph tells a pause by this exact start of the label, the space included, so it must
// match the text that callers send.
constexpr std::string_view kPauseLabel = "Pause: ";

// An amount as a person reads it: two decimals, thousands grouped, and the
// currency after it ("1,000,080,000.00 USD"); past 1e15 the host's own text.
std::string level_text(double value, const std::string& currency) {
  std::string text =
      std::fabs(value) < 1e15 ? base::grouped_text(value, 2) : base::amount_text(value);
  if (text == "-0.00") text = "0.00";
  return currency.empty() ? text : text + " " + currency;
}

// About how wide a text of the chart's 12 px sans-serif is, in pixels.
double text_width(std::string_view text) { return 7.0 * static_cast<double>(text.size()); }

std::string coordinate(double value) { return base::fixed_text(value, 2); }

// A count as a person reads it, its thousands grouped: "1,015,200".
std::string count_text(long long count) {
  return base::grouped_text(static_cast<double>(count), 0);
}

// Ticks at whole multiples of 1, 2 or 5 times a power of ten, about
// `wanted` of them over [low, high].
struct Ticks {
  double step;
  // The digits after the point that tick_text shows, one number for the whole axis so that its
  // labels line up.
  int decimals;
  // In rising order, and empty when the range allows no ticks; callers must check before they take
  // the last one.
  std::vector<double> values;
};

// Divides the range into `wanted` parts, rounds that width to a step and collects the multiples of
// the step inside the range. `whole` keeps the step at 1 or more, for axes that count things: 0 to
// 3 with 10 wanted gives a raw width of 0.3, but ticks at 0, 1, 2 and 3.
Ticks nice_ticks(double low, double high, int wanted, bool whole) {
  const double raw = (high - low) / wanted;
  // A range too wide for a double, or too narrow for its values to differ
  // (balances near 1e300), has no ticks to place.
  if (!(raw > 0) || !std::isfinite(raw) || !(std::fabs(low) / raw < 1e15)) return {1, 0, {}};
  double step = round_tick_step(raw);
  if (whole) step = std::max(step, 1.0);
  const int decimals = tick_decimals(step);
  Ticks ticks{step, decimals, {}};
  // The tolerance of a billionth of a step keeps a tick that lies on either end of the range when
  // the division or the product is off by rounding. Each value is k * step, not a running sum, so
  // errors do not build up along the axis.
  for (double k = std::ceil(low / step - 1e-9); k * step <= high + step * 1e-9; ++k) {
    ticks.values.push_back(k * step);
  }
  return ticks;
}

// Rounding up from just below zero gives minus zero in nice_ticks, even for a range that starts at
// 0, so the tick there can come out as "-0".
std::string tick_text(double value, int decimals) {
  const std::string text = base::grouped_text(value, decimals);
  return text == "-0" ? "0" : text;
}

// Where the chart puts rounds and balances: the ranges of both axes, the
// balance range grown to the levels near the curve and padded.
struct ChartScale {
  // chart_scale only ever lowers x_low and raises x_high from these values, so spin 0 is on the
  // axis and to_x has at least 1 to divide by.
  double x_low = 0;
  double x_high = 1;
  double y_low = 0;
  double y_high = 0;

  // On a scale from 0 to 10, spin 5 is halfway: 115 + 0.5 * 685 = 457.5.
  double to_x(double spin) const {
    return kLeft + (spin - x_low) / (x_high - x_low) * (kRight - kLeft);
  }
  // Subtracts from the bottom because y grows downwards: a balance halfway up the range is at 400
  // - 0.5 * 330 = 235.
  double to_y(double balance) const {
    return kBottom - (balance - y_low) / (y_high - y_low) * (kBottom - kTop);
  }
};

// With a start of 100 and balances from 90 to 120 the height is 30, so levels within 15 of the
// curve count as near. A goal of 130 then stretches the range, while a floor of 50 does not. The
// range 90 to 130 is padded by 5 percent, 2 on each side, to 88 to 132.
ChartScale chart_scale(const GraphWindow& window, const ChartLines& lines,
                       const ChanceNowCurve* chance_now) {
  ChartScale scale;
  for (const long long spin : window.spins) {
    scale.x_low = std::min(scale.x_low, static_cast<double>(spin));
    scale.x_high = std::max(scale.x_high, static_cast<double>(spin));
  }
  // The chance curve shares the spin axis with the balance, so its rounds must widen the range
  // too, or its later points would run past the right edge.
  if (chance_now != nullptr) {
    for (const long long round : chance_now->points.spins) {
      scale.x_high = std::max(scale.x_high, static_cast<double>(round));
    }
  }
  // Starting from the initial balance gives an empty window a range as well, and puts the start
  // line within the scale.
  double data_low = window.initial_balance;
  double data_high = window.initial_balance;
  for (const double balance : window.balances) {
    data_low = std::min(data_low, balance);
    data_high = std::max(data_high, balance);
  }
  // The small minimum keeps the margin above zero on a flat curve, so that a level equal to the
  // balance still counts as near despite rounding.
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
  // A flat curve with no other level near it has no height, and to_y divides by the height. A
  // balance of 100 alone becomes 99 to 101, and 98.9 to 101.1 after the padding.
  if (y_high - y_low < 1e-9) {
    y_low -= 1;
    y_high += 1;
  }
  const double padding = (y_high - y_low) * 0.05;
  scale.y_low = y_low - padding;
  scale.y_high = y_high + padding;
  return scale;
}

// The document's start, the title and, under it, the latest label.
void draw_heading(SvgWriter& svg, const GraphWindow& window, const std::string& currency,
                  const std::optional<std::string>& outcome, double height) {
  static const GraphUpdate kNoUpdate{};
  const GraphUpdate& latest = window.updates.empty() ? kNoUpdate : window.updates.back();
  std::string title = window.title + ": " + window.name;
  if (!window.balances.empty()) {
    title += " - " + (outcome ? *outcome + ", " : std::string()) + "final balance " +
             level_text(window.balances.back(), currency);
  }
  // Each point after the first is the balance after a round; the axis
  // under the chart numbers the rounds.
  const std::size_t rounds = window.curve_length > 0 ? window.curve_length - 1 : 0;
  std::string label = latest.label + " - ";
  label += count_text(static_cast<long long>(rounds)) + (rounds == 1 ? " round" : " rounds");
  label += ", " + count_text(window.pauses) + (window.pauses == 1 ? " pause" : " pauses");

  svg.declaration()
      .open("svg", {{"xmlns", "http://www.w3.org/2000/svg"},
                    {"width", coordinate(kWidth)},
                    {"height", coordinate(height)},
                    {"viewBox", "0 0 " + coordinate(kWidth) + " " + coordinate(height)},
                    {"font-family", "sans-serif"},
                    {"font-size", "12"}})
      .line_end();
  svg.empty("rect", {{"width", "100%"}, {"height", "100%"}, {"fill", "white"}}).line_end();
  svg.element("text",
              {{"class", "title"},
               {"x", coordinate(kWidth / 2)},
               {"y", "26"},
               {"text-anchor", "middle"},
               {"font-size", "18"}},
              title)
      .line_end();
  svg.element("text",
              {{"class", "label"},
               {"x", coordinate(kWidth / 2)},
               {"y", "48"},
               {"text-anchor", "middle"},
               {"fill", "#444"}},
              label)
      .line_end();
}

// The axes of the panels, the ticks of the rounds under each and their
// numbers under the lowest, at `bottom`.
void draw_axes(SvgWriter& svg, const ChartScale& scale, double bottom) {
  const auto axis = [&](const char* name, double x1, double y1, double x2, double y2) {
    svg.empty("line", {{"class", name},
                       {"x1", coordinate(x1)},
                       {"y1", coordinate(y1)},
                       {"x2", coordinate(x2)},
                       {"y2", coordinate(y2)}})
        .line_end();
  };
  svg.open("g", {{"class", "axes"}, {"stroke", "black"}}).line_end();
  axis("x-axis", kLeft, kBottom, kRight, kBottom);
  axis("y-axis", kLeft, kTop, kLeft, kBottom);
  axis("stake-x-axis", kLeft, kStakeBottom, kRight, kStakeBottom);
  axis("stake-y-axis", kLeft, kStakeTop, kLeft, kStakeBottom);
  // An exact comparison of doubles works here, since `bottom` is handed in as one of the two
  // constants and never computed.
  if (bottom == kChanceBottom) {
    axis("chance-x-axis", kLeft, kChanceBottom, kRight, kChanceBottom);
    axis("chance-y-axis", kLeft, kChanceTop, kLeft, kChanceBottom);
  }
  svg.close("g").line_end();
  // Spins are counted, so the ticks are asked for as whole numbers.
  const Ticks x_ticks = nice_ticks(scale.x_low, scale.x_high, 10, true);
  svg.open("g", {{"class", "x-ticks"}}).line_end();
  for (const double tick : x_ticks.values) {
    const std::string x = coordinate(scale.to_x(tick));
    for (const double y : {bottom, kStakeBottom, kBottom}) {
      if (y == bottom && bottom == kStakeBottom) continue;  // the stake panel is the lowest
      svg.empty("line", {{"x1", x},
                         {"y1", coordinate(y)},
                         {"x2", x},
                         {"y2", coordinate(y + (y == kBottom ? 4 : 5))},
                         {"stroke", "black"}});
    }
    svg.element("text", {{"x", x}, {"y", coordinate(bottom + 20)}, {"text-anchor", "middle"}},
                tick_text(tick, x_ticks.decimals))
        .line_end();
  }
  svg.close("g").line_end();
}

// The ticks of a panel's vertical axis, each with a faint line across;
// answers how wide its widest number is.
template <class Place>
double draw_y_ticks(SvgWriter& svg, const char* name, const Ticks& ticks, const Place& place) {
  double widest = 0;
  svg.open("g", {{"class", name}}).line_end();
  for (const double tick : ticks.values) {
    const std::string y = coordinate(place(tick));
    svg.empty("line", {{"x1", coordinate(kLeft - 5)},
                       {"y1", y},
                       {"x2", coordinate(kLeft)},
                       {"y2", y},
                       {"stroke", "black"}});
    svg.empty("line", {{"x1", coordinate(kLeft)},
                       {"y1", y},
                       {"x2", coordinate(kRight)},
                       {"y2", y},
                       {"stroke", "#eee"}});
    svg.element("text",
                {{"x", coordinate(kLeft - 8)},
                 {"y", y},
                 {"text-anchor", "end"},
                 {"dominant-baseline", "middle"}},
                tick_text(tick, ticks.decimals))
        .line_end();
    widest = std::max(widest, text_width(tick_text(tick, ticks.decimals)));
  }
  svg.close("g").line_end();
  return widest;
}

// How wide the numbers of each panel's vertical axis are.
struct TickWidths {
  double balance = 0;
  double stake = 0;
  double chance = 0;
};

// The names of the axes: each vertical one beside its own numbers, the
// rounds' under `bottom`.
void draw_axis_names(SvgWriter& svg, const std::string& currency, double bottom,
                     const TickWidths& widths) {
  const auto vertical_text = [&](const char* name, double y, const std::string& text,
                                 double tick_width) {
    // Beside the numbers, which end 8 px left of the axis; never off the page.
    const std::string x = coordinate(std::max(12.0, kLeft - 8 - tick_width - 10));
    svg.element("text",
                {{"class", name},
                 {"x", x},
                 {"y", coordinate(y)},
                 {"text-anchor", "middle"},
                 {"transform", "rotate(-90 " + x + " " + coordinate(y) + ")"}},
                text)
        .line_end();
  };
  svg.element("text",
              {{"class", "x-label"},
               {"x", coordinate((kLeft + kRight) / 2)},
               {"y", coordinate(bottom + 45)},
               {"text-anchor", "middle"}},
              "round")
      .line_end();
  vertical_text("y-label", (kTop + kBottom) / 2,
                currency.empty() ? "balance" : "balance (" + currency + ")", widths.balance);
  vertical_text("stake-label", (kStakeTop + kStakeBottom) / 2,
                currency.empty() ? "stake" : "stake (" + currency + ")", widths.stake);
  if (bottom == kChanceBottom) {
    vertical_text("chance-label", (kChanceTop + kChanceBottom) / 2, "%", widths.chance);
  }
}

std::string percent_text(double percent) { return base::fixed_text(percent, 2) + " %"; }

// The chance of the goal now: its name over the panel, its curve by round
// from 0 to 100 %, the chance at the start as a dashed line named at its
// right end, and why it is not computed where it is not.
void draw_chance_now(SvgWriter& svg, const ChanceNowCurve& chance, const ChartScale& scale) {
  // Fixed from 0 to 100 percent, whatever the values are: 0 is at 685, 50 at 635 and 100 at 585.
  // Charts of different runs can so be compared by eye.
  const auto to_y = [](double percent) {
    return kChanceBottom - percent / 100 * (kChanceBottom - kChanceTop);
  };
  // With a fixed range the ticks are given outright and do not go through nice_ticks.
  draw_y_ticks(svg, "chance-ticks", Ticks{50, 0, {0, 50, 100}}, to_y);
  svg.element("text",
              {{"class", "chance-title"},
               {"x", coordinate(kLeft)},
               {"y", coordinate(kChanceTop - 8)},
               {"fill", "#444"}},
              "chance of the goal now")
      .line_end();
  if (chance.at_start) {
    const std::string y = coordinate(to_y(*chance.at_start));
    svg.empty("line", {{"class", "chance-start-line"},
                       {"x1", coordinate(kLeft)},
                       {"y1", y},
                       {"x2", coordinate(kRight)},
                       {"y2", y},
                       {"stroke", "gray"},
                       {"stroke-dasharray", "6 4"}})
        .line_end();
    svg.element("text",
                {{"class", "chance-start-label"},
                 {"x", coordinate(kRight + 6)},
                 {"y", y},
                 {"dominant-baseline", "middle"},
                 {"fill", "gray"}},
                "start " + percent_text(*chance.at_start))
        .line_end();
  }
  // Pairs each round with its percentage, which the curve type holds under `balances`. This relies
  // on join visiting the rounds once each and in order, and on both lists having the same length.
  std::size_t point = 0;
  const std::string points = base::join(chance.points.spins, " ", [&](long long round) {
    return coordinate(scale.to_x(static_cast<double>(round))) + "," +
           coordinate(to_y(chance.points.balances[point++]));
  });
  svg.empty("polyline", {{"class", "chance-curve"},
                         {"fill", "none"},
                         {"stroke", "seagreen"},
                         {"stroke-width", "1.5"},
                         {"stroke-linejoin", "round"},
                         {"points", points}})
      .line_end();
  // Drawn over the middle of the panel, beside whatever part of the curve there is; the curve and
  // the reason do not exclude each other.
  if (!chance.not_computed.empty()) {
    svg.element("text",
                {{"class", "chance-not-computed"},
                 {"x", coordinate((kLeft + kRight) / 2)},
                 {"y", coordinate((kChanceTop + kChanceBottom) / 2)},
                 {"text-anchor", "middle"},
                 {"dominant-baseline", "middle"},
                 {"fill", "#a33"}},
                "not computed: " + chance.not_computed)
        .line_end();
  }
}

// The levels, dashed, each named at its right end, a name too close to one
// drawn before moved off it; a far level is only named, at the edge it lies
// beyond.
class LevelLines {
 public:
  LevelLines(SvgWriter& svg, const ChartScale& scale, const std::string& currency)
      : svg_(svg), scale_(scale), currency_(currency) {
    // The outcome over the end of the curve, whose text reaches past the
    // panel's right edge: no name goes there.
    labels_.emplace_back(kTop - 8, 7);
  }

  void draw(const std::string& name, const char* caption, double level, const char* colour) {
    const std::string text = std::string(caption) + " " + level_text(level, currency_);
    if (level > scale_.y_high || level < scale_.y_low) {
      const bool above = level > scale_.y_high;
      svg_.element("text",
                   {{"class", name + "-label off-scale"},
                    {"x", coordinate(kRight - 4)},
                    {"y", coordinate(above ? kTop + 14 : kBottom - 8)},
                    {"text-anchor", "end"},
                    {"fill", colour}},
                   text + (above ? " (above the scale)" : " (below the scale)"))
          .line_end();
      return;
    }
    const std::string y = coordinate(scale_.to_y(level));
    svg_.empty("line", {{"class", name},
                        {"x1", coordinate(kLeft)},
                        {"y1", y},
                        {"x2", coordinate(kRight)},
                        {"y2", y},
                        {"stroke", colour},
                        {"stroke-dasharray", "6 4"}})
        .line_end();
    // Beyond the right end, in the margin: on one line where it fits, else
    // the caption over the amount.
    const bool one_line = kRight + 6 + text_width(text) <= kWidth - 4;
    const double label_y = free_label_y(scale_.to_y(level), one_line ? kOneLine : kTwoLines);
    if (one_line) {
      svg_.element("text",
                   {{"class", name + "-label"},
                    {"x", coordinate(kRight + 6)},
                    {"y", coordinate(label_y)},
                    {"dominant-baseline", "middle"},
                    {"fill", colour}},
                   text)
          .line_end();
      return;
    }
    svg_.open("text", {{"class", name + "-label"},
                       {"x", coordinate(kRight + 6)},
                       {"dominant-baseline", "middle"},
                       {"fill", colour}})
        .element("tspan", {{"x", coordinate(kRight + 6)}, {"y", coordinate(label_y - 7)}}, caption)
        .element("tspan", {{"x", coordinate(kRight + 6)}, {"y", coordinate(label_y + 7)}},
                 level_text(level, currency_))
        .close("text")
        .line_end();
  }

 private:
  // The middle of a name of this half height near `label_y` that keeps a
  // gap of 3 px from every name drawn before: moved towards the middle of
  // the panel, always the same way, until it is clear of all.
  double free_label_y(double label_y, double half) {
    const bool down = label_y < (kTop + kBottom) / 2;
    for (bool moved = true; moved;) {
      moved = false;
      for (const auto& [taken, taken_half] : labels_) {
        const double gap = half + taken_half + 3;
        if (std::fabs(label_y - taken) < gap - 1e-9) {
          label_y = down ? taken + gap : taken - gap;
          moved = true;
        }
      }
    }
    labels_.emplace_back(label_y, half);
    return label_y;
  }

  // Half the height of a name of one line and of two, 12 px text.
  static constexpr double kOneLine = 6.5;
  static constexpr double kTwoLines = 13.5;

  SvgWriter& svg_;
  const ChartScale& scale_;
  const std::string& currency_;
  std::vector<std::pair<double, double>> labels_;  // middle, half height
};

// The stake of each column, from its first spin to the next column's.
template <class StakeY>
void draw_stakes(SvgWriter& svg, const GraphWindow& window, const ChartScale& scale,
                 const StakeY& to_stake_y) {
  // Builds one closed outline. Columns from spins 0 and 10 with stakes 1 and 2, ending at spin 20
  // on a scale of 0 to 20 with a highest stake of 2, give "M115.00,490.00 H457.50 L457.50,440.00
  // H800.00 V540.00 H115.00 Z".
  std::string steps;
  for (std::size_t i = 0; i < window.columns.size(); ++i) {
    const CurveColumn& column = window.columns[i];
    const double from = scale.to_x(static_cast<double>(column.first_spin));
    // The last column has no successor and runs to the last spin, so a window with columns must
    // also have spins.
    const double to = i + 1 < window.columns.size()
                          ? scale.to_x(static_cast<double>(window.columns[i + 1].first_spin))
                          : scale.to_x(static_cast<double>(window.spins.back()));
    steps += i == 0 ? "M" : "L";
    steps +=
        coordinate(from) + "," + coordinate(to_stake_y(column.stake)) + " H" + coordinate(to) + " ";
  }
  // Goes down to the axis and back to the first column's start, which lets the fill cover the area
  // under the steps. With no columns the path stays empty, and front() must not be called.
  if (!steps.empty()) {
    steps += "V" + coordinate(kStakeBottom) + " H" +
             coordinate(scale.to_x(static_cast<double>(window.columns.front().first_spin))) + " Z";
  }
  svg.empty("path", {{"class", "stake-steps"},
                     {"fill", "#f2b36f"},
                     {"fill-opacity", "0.6"},
                     {"stroke", "#c9782c"},
                     {"d", steps}})
      .line_end();
}

// Pauses: a mark at the top of the balance panel where each column's first
// pause began, and a faint line down through both panels.
void draw_pauses(SvgWriter& svg, const GraphWindow& window, const ChartScale& scale) {
  svg.open("g", {{"class", "pause-marks"}, {"fill", "darkorange"}, {"stroke", "darkorange"}})
      .line_end();
  for (const CurveColumn& column : window.columns) {
    if (column.pauses == 0) continue;
    const double x = scale.to_x(static_cast<double>(column.pause_spin));
    svg.open("g", {{"class", "pause-mark"}})
        .element("title", {},
                 column.pauses == 1
                     ? "a pause after round " + count_text(column.pause_spin)
                     : count_text(column.pauses) + " pauses, the first after round " +
                           count_text(column.pause_spin))
        .empty("line", {{"x1", coordinate(x)},
                        {"y1", coordinate(kTop)},
                        {"x2", coordinate(x)},
                        {"y2", coordinate(kStakeBottom)},
                        {"stroke-opacity", "0.25"}})
        .empty("path",
               {{"d", "M" + coordinate(x - 4) + "," + coordinate(kTop - 8) + " H" +
                          coordinate(x + 4) + " L" + coordinate(x) + "," + coordinate(kTop) + " Z"},
                {"stroke", "none"}})
        .close("g")
        .line_end();
  }
  svg.close("g").line_end();
}

// The curve, and where the run ended once the window has been run.
void draw_curve(SvgWriter& svg, const GraphWindow& window, const ChartScale& scale,
                const std::optional<std::string>& outcome) {
  // Walks the balances in step with join's pass over the spins, so the two lists must have equal
  // lengths.
  std::size_t point = 0;
  const std::string points = base::join(window.spins, " ", [&](long long spin) {
    return coordinate(scale.to_x(static_cast<double>(spin))) + "," +
           coordinate(scale.to_y(window.balances[point++]));
  });
  svg.empty("polyline", {{"class", "balance-curve"},
                         {"fill", "none"},
                         {"stroke", "steelblue"},
                         {"stroke-width", "1.5"},
                         {"stroke-linejoin", "round"},
                         {"points", points}})
      .line_end();
  // run() counts itself before it draws, so a chart from its first call already has the end mark.
  // The second test guards back(), which must not be called on an empty list.
  if (window.runs == 0 || window.spins.empty()) return;
  const std::string x = coordinate(scale.to_x(static_cast<double>(window.spins.back())));
  const std::string y = coordinate(scale.to_y(window.balances.back()));
  svg.open("g", {{"class", "end-mark"}})
      .empty("line", {{"x1", x},
                      {"y1", coordinate(kTop)},
                      {"x2", x},
                      {"y2", coordinate(kStakeBottom)},
                      {"stroke", "black"},
                      {"stroke-dasharray", "2 3"}})
      .empty("circle", {{"cx", x}, {"cy", y}, {"r", "4"}, {"fill", "steelblue"}})
      .element("text",
               {{"x", x},
                {"y", coordinate(kTop - 4)},
                {"text-anchor", "middle"},
                {"font-weight", "bold"}},
               outcome.value_or("end"))
      .close("g")
      .line_end();
}

}  // namespace

// Rounds the start, the goal and the loss before combining them, and the result again, so that the
// lines lie on amounts of money. A start of 100 with a goal of 50 and a loss of 30 gives lines at
// 150 and 70; a level that is not finite gives no line.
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
                              const std::optional<std::string>& outcome,
                              const ChanceNowCurve* chance_now) {
  const ChartScale scale = chart_scale(window, lines, chance_now);
  const double bottom = chance_now != nullptr ? kChanceBottom : kStakeBottom;
  SvgWriter svg;
  draw_heading(svg, window, currency, outcome, chance_now != nullptr ? kChanceHeight : kHeight);
  draw_axes(svg, scale, bottom);
  TickWidths widths;
  widths.balance = draw_y_ticks(svg, "y-ticks", nice_ticks(scale.y_low, scale.y_high, 8, false),
                                [&](double balance) { return scale.to_y(balance); });

  double stake_high = 0;
  for (const CurveColumn& column : window.columns) stake_high = std::max(stake_high, column.stake);
  if (!(stake_high > 0) || !std::isfinite(stake_high)) stake_high = 1;
  const Ticks stake_ticks = nice_ticks(0, stake_high, 3, false);
  if (!stake_ticks.values.empty()) stake_high = std::max(stake_high, stake_ticks.values.back());
  const auto to_stake_y = [&](double stake) {
    return kStakeBottom - stake / stake_high * (kStakeBottom - kStakeTop);
  };
  widths.stake = draw_y_ticks(svg, "stake-ticks", stake_ticks, to_stake_y);
  widths.chance = text_width("100");
  draw_axis_names(svg, currency, bottom, widths);
  if (chance_now != nullptr) draw_chance_now(svg, *chance_now, scale);

  LevelLines levels(svg, scale, currency);
  // The goal first: above the start, its name keeps its place above the start's.
  if (lines.goal_balance) levels.draw("goal-line", "goal", *lines.goal_balance, "green");
  levels.draw("start-line", "start", window.initial_balance, "gray");
  if (lines.loss_floor) levels.draw("loss-floor-line", "loss floor", *lines.loss_floor, "red");

  draw_stakes(svg, window, scale, to_stake_y);
  draw_pauses(svg, window, scale);
  draw_curve(svg, window, scale, outcome);
  svg.close("svg").line_end();
  return std::move(svg).svg();
}

// `window` must not be null, since the methods use it unchecked. The factory holds the other
// share, so what was recorded can still be read after the graph is gone.
SvgLiveGraph::SvgLiveGraph(std::shared_ptr<GraphWindow> window, ChartLines lines, ChartText text,
                           std::filesystem::path out_dir)
    : window_(std::move(window)),
      lines_(lines),
      text_(std::move(text)),
      out_dir_(std::move(out_dir)) {}

// Takes the whole series on each call, but adds only the points that are new. With 100 points
// known and 101 given, the 100th is compared with the stored end and just the 101st is added. The
// label is recorded even when no point is new.
void SvgLiveGraph::update_graph(std::string_view label, const std::vector<long long>& spins,
                                const std::vector<double>& balances, double stake) {
  // Checked before anything is changed, so a refused call leaves the window as it was.
  if (spins.size() != balances.size()) {
    throw std::invalid_argument("update_graph: " + std::to_string(spins.size()) + " spins but " +
                                std::to_string(balances.size()) + " balances");
  }
  GraphWindow& window = *window_;
  window.updates.push_back({std::string(label), spins.size(), stake});
  while (window.updates.size() > kKeptUpdates) window.updates.pop_front();
  ++window.update_count;
  const std::size_t length = window.curve_length;
  // The order of the tests matters: the length must be above zero and within the new series before
  // either end is read. A shorter series, or one with another spin or balance at that place,
  // starts the curve afresh.
  const bool same_end = length > 0 && length <= spins.size() &&
                        spins[length - 1] == window.spins.back() &&
                        balances[length - 1] == window.balances.back();
  std::size_t from = length;
  if (!same_end) {
    // Assigning through the base type empties only the part of the window that belongs to the
    // curve, and leaves the rest of it standing. The pauses counted on the old curve are cleared
    // separately.
    static_cast<ThinnedCurve&>(window) = ThinnedCurve{};
    window.pauses = 0;
    from = 0;
  }
  for (std::size_t i = from; i < spins.size(); ++i) add_point(window, spins[i], balances[i]);

  const bool pause = label.substr(0, kPauseLabel.size()) == kPauseLabel;
  // Comes after the points are added, so the stake and the pause belong to the column of the
  // newest point. Before the first point there is no column to take them.
  if (!window.columns.empty()) {
    CurveColumn& column = window.columns.back();
    // A column can take in several updates, and it shows the highest stake among them.
    column.stake = std::max(column.stake, stake);
    // Successive updates labelled as a pause count as one pause; another label must come between
    // for the next to count. Two such labels in a row add 1, not 2.
    if (pause && !window.in_pause) {
      // The column remembers where its first pause began, and later pauses in it only raise the
      // count.
      if (column.pauses++ == 0) column.pause_spin = window.spins.back();
      ++window.pauses;
    }
  }
  window.in_pause = pause;
}

void SvgLiveGraph::keep_alive() { ++window_->keep_alives; }

void SvgLiveGraph::run() {
  // Must come before the drawing, because draw_curve leaves out the end mark while this is zero.
  ++window_->runs;
  // The text is kept in the window even when no folder is given. The outcome is asked for only
  // now, so it can be one that was not yet known when the graph was created.
  window_->svg =
      balance_chart_svg(*window_, lines_, text_.currency,
                        text_.outcome ? text_.outcome() : std::nullopt, text_.chance_now.get());
  if (out_dir_.empty()) return;
  if (window_->file.empty()) {
    // The first free N, claimed by creating the file: a window of another
    // run at the same time takes another N.
    std::filesystem::create_directories(out_dir_);
    auto created = platform::create_first_free(out_dir_, "live-stats-", ".svg");
    // The path is stored before the write, so if the write throws, the next run() replaces this
    // same file and does not claim another number.
    window_->file = std::move(created.path);
    created.file.write(window_->svg);
    return;
  }
  // Later calls overwrite the window's own file, so a window leaves one file however often it is
  // run.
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
  // The factory's share is taken before the pointer is moved into the graph; the other way round
  // it would store a null pointer.
  windows_.push_back(window);
  return std::make_unique<SvgLiveGraph>(std::move(window), lines_, text_, out_dir_);
}

}  // namespace orvanta::simhost
