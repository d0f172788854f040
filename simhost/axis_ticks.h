// Where the ticks of a chart's axis go: at whole multiples of a round step,
// 1, 2 or 5 times a power of ten.

#ifndef ORVANTA_SIMHOST_AXIS_TICKS_H_
#define ORVANTA_SIMHOST_AXIS_TICKS_H_

namespace orvanta::simhost {

// The smallest of 1, 2 or 5 times a power of ten that is at least `raw`.
// REQUIRES: raw is finite and above zero.
double round_tick_step(double raw);

// The decimals that the multiples of `step` need to be written exactly
// enough: 0 for steps of 1 and more, 1 for 0.5, 2 for 0.05 ...
int tick_decimals(double step);

}  // namespace orvanta::simhost

#endif  // ORVANTA_SIMHOST_AXIS_TICKS_H_
