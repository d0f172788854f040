/*
 * Keeps a growing curve drawable from a bounded list of points. add_point() widens the last column
 * or opens a new one, and merges neighbours once there are too many. The drawn points are a
 * settled prefix, settled_points long, and a tail for the last column that each call cuts off and
 * rebuilds.
 */
#include "simhost/curve_thinning.h"

#include <algorithm>

namespace orvanta::simhost {

namespace {

void push_column_points(ThinnedCurve& curve, const CurveColumn& column) {
  // Position 0 lies in the first column; it needs its own point only when it is neither extreme.
  // Balances 100, 90, 120 draw all three, while 100, 120 draw just two.
  if (curve.spins.empty() && column.low_at != 0 && column.high_at != 0) {
    curve.spins.push_back(column.first_spin);
    curve.balances.push_back(column.first);
  }
  const bool low_first = column.low_at <= column.high_at;
  curve.spins.push_back(low_first ? column.low_spin : column.high_spin);
  curve.balances.push_back(low_first ? column.low : column.high);
  if (column.low_at == column.high_at) return;
  curve.spins.push_back(low_first ? column.high_spin : column.low_spin);
  curve.balances.push_back(low_first ? column.high : column.low);
}

// The points of the last column and the latest point, after the settled
// ones.
void push_tail(ThinnedCurve& curve, long long spin, double balance) {
  const CurveColumn& last = curve.columns.back();
  push_column_points(curve, last);
  // curve_length already counts the latest point, which is skipped here if it is one of the
  // column's extremes.
  const std::size_t at = curve.curve_length - 1;
  if (last.low_at != at && last.high_at != at) {
    curve.spins.push_back(spin);
    curve.balances.push_back(balance);
  }
}

// `a` must directly precede `b`: the first point comes from `a`, and strict comparisons keep the
// earlier of equal extremes.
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

}  // namespace

void add_point(ThinnedCurve& curve, long long spin, double balance) {
  auto& columns = curve.columns;
  const std::size_t at = curve.curve_length++;
  curve.spins.resize(curve.settled_points);
  curve.balances.resize(curve.settled_points);
  // Positions count from 0: with a span of 4 and two columns, position 8 gives 8 / 4 = 2 and opens
  // the third.
  if (at / curve.span == columns.size()) {
    if (!columns.empty()) {
      push_column_points(curve, columns.back());
      curve.settled_points = curve.spins.size();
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
  // At span 1, the 1000th column exceeds the limit of 999 and the merge leaves 500 columns of two
  // points.
  if (columns.size() > kChartColumns) {
    curve.span *= 2;
    std::size_t kept = 0;
    for (std::size_t j = 0; j < columns.size(); j += 2, ++kept) {
      columns[kept] = j + 1 < columns.size() ? merged(columns[j], columns[j + 1]) : columns[j];
    }
    columns.resize(kept);
    curve.spins.clear();
    curve.balances.clear();
    // Merging changes which points are extremes, so the settled prefix is rebuilt, without the
    // last column, which can still grow.
    for (std::size_t j = 0; j + 1 < columns.size(); ++j) push_column_points(curve, columns[j]);
    curve.settled_points = curve.spins.size();
  }
  push_tail(curve, spin, balance);
}

}  // namespace orvanta::simhost
