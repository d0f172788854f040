// The cost of power_and_remainder, against the loop of the rule that it
// answers for: the loop takes one std::pow per unit of the exponent, so
// (1e308, 1.0000001) costs it about 7e9 of them; the loop is measured here
// only where it ends within a second.
//
//   build/default/bench/power_and_remainder_bench

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <utility>

#include "strategy/rules/bet_sizing.h"

namespace {

constexpr std::pair<double, double> kCases[] = {
    {100, 2}, {1e308, 2}, {1e308, 1.5}, {1e308, 1.0000001}, {1e3, 1.0000001}, {1e300, 1 + 0x1p-52},
};

std::string label(double n, double base) {
  char text[64];
  std::snprintf(text, sizeof text, "n %g base %.17g", n, base);
  return text;
}

void BM_PowerAndRemainder(benchmark::State& state) {
  const auto [n, base] = kCases[state.range(0)];
  state.SetLabel(label(n, base));
  for (auto _ : state) {
    benchmark::DoNotOptimize(orvanta::power_and_remainder(n, base));
  }
}
BENCHMARK(BM_PowerAndRemainder)->DenseRange(0, 5)->Unit(benchmark::kMicrosecond);

// The rule as written: raise base to 1, 2, 3, ... until the power passes n.
void BM_RulesLoop(benchmark::State& state) {
  const auto [n, base] = kCases[state.range(0)];
  state.SetLabel(label(n, base));
  for (auto _ : state) {
    long long exponent = 0;
    while (std::pow(base, static_cast<double>(exponent + 1)) <= n) ++exponent;
    benchmark::DoNotOptimize(exponent);
  }
}
BENCHMARK(BM_RulesLoop)->Arg(0)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMicrosecond);

}  // namespace
