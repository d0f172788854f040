// The balance curve of the chart thinned to bounded memory: at most
// kChartColumns columns of consecutive points, each keeping its lowest and
// its highest point, so that a drawn column spans exactly what the curve
// did there, however many rounds it holds. A column holds `span` points;
// when the columns would pass kChartColumns, the span doubles and
// neighbours merge. The curve's first and latest points are kept besides.
// Each column also keeps what the chart marks while the curve ended in it
// (the highest stake shown, the pauses begun); merging keeps the highest
// stake, the sum of the pauses and the spin of the first.

#ifndef ORVANTA_SIMHOST_CURVE_THINNING_H_
#define ORVANTA_SIMHOST_CURVE_THINNING_H_

#include <cstddef>
#include <vector>

namespace orvanta::simhost {

inline constexpr std::size_t kChartPoints = 2000;
// Two points a column, the first and the latest point stay within
// kChartPoints.
inline constexpr std::size_t kChartColumns = (kChartPoints - 2) / 2;

// Consecutive points of a curve, drawn as one column.
struct CurveColumn {
  long long first_spin;
  double first;                 // the balance at first_spin
  std::size_t low_at, high_at;  // positions in the curve of its lowest and highest point
  long long low_spin, high_spin;
  double low, high;
  double stake = 0;          // the highest stake shown while the curve ended here
  long long pauses = 0;      // pauses begun while the curve ended here
  long long pause_spin = 0;  // the curve's last spin when the first of them began
};

// A curve as thinned so far.
struct ThinnedCurve {
  // Its first point, each column's lowest and highest point in curve order
  // (one when they are the same), then the latest point.
  std::vector<long long> spins;
  std::vector<double> balances;
  std::vector<CurveColumn> columns;
  std::size_t curve_length = 0;    // the points of the curve, before thinning
  std::size_t span = 1;            // curve points per column
  std::size_t settled_points = 0;  // of spins: those of the columns before the last
};

// Adds the point that follows the curve's latest one: only the last
// column's points and the latest point change, unless the columns merge.
void add_point(ThinnedCurve& curve, long long spin, double balance);

}  // namespace orvanta::simhost

#endif  // ORVANTA_SIMHOST_CURVE_THINNING_H_
