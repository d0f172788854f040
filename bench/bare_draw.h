// The bare draw, the yardstick of the simulated spin: pockets drawn from
// the seeded wheel and summed, nothing else.

#ifndef ORVANTA_BENCH_BARE_DRAW_H_
#define ORVANTA_BENCH_BARE_DRAW_H_

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>

#include "wheel/wheel.h"

namespace orvanta::bench {

// The time that drawing `pockets` pockets from `wheel` takes.
inline std::chrono::steady_clock::duration time_bare_draw(wheel::SeededWheel& wheel,
                                                          std::uint64_t pockets) {
  const auto start = std::chrono::steady_clock::now();
  int sum = 0;
  for (std::uint64_t i = 0; i < pockets; ++i) sum += wheel.pocket();
  benchmark::DoNotOptimize(sum);
  return std::chrono::steady_clock::now() - start;
}

}  // namespace orvanta::bench

#endif  // ORVANTA_BENCH_BARE_DRAW_H_
