// The spin sources of the embedded host, the command, the benchmarks and
// the tests: a seeded single-zero wheel and a scripted list of pockets.
//
// SeededWheel draws each of the 37 pockets with equal chance from
// xoshiro256++ (seeded through splitmix64) with Lemire's unbiased bounded
// draw, so a seed gives the same spins on every platform and standard
// library.

#ifndef ORVANTA_WHEEL_WHEEL_H_
#define ORVANTA_WHEEL_WHEEL_H_

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "strategy/host/spin_source.h"
#include "strategy/rules/ten_street_bet.h"
#include "wheel/xoshiro256pp.h"

namespace orvanta::wheel {

class SeededWheel final : public SpinSource {
 public:
  explicit SeededWheel(std::uint64_t seed) : seed_(seed), generator_(seed) {}

  std::uint64_t seed() const { return seed_; }

  int pocket() { return static_cast<int>(generator_.below(kPockets)); }

  double spin_wheel() override { return pocket(); }

 private:
  std::uint64_t seed_;
  Xoshiro256pp generator_;
};

// Pockets given in advance, one per spin; running out is an error
// (std::out_of_range), so that a replay never silently draws at random.
class ScriptedSpins final : public SpinSource {
 public:
  explicit ScriptedSpins(std::vector<double> pockets) : pockets_(std::move(pockets)) {}

  double spin_wheel() override;

  std::size_t spins_drawn() const { return next_; }

 private:
  std::vector<double> pockets_;
  std::size_t next_ = 0;
};

// Counts the spins it passes on; for measurements.
template <class Source>
class CountingSpins final : public SpinSource {
 public:
  explicit CountingSpins(Source& source) : source_(source) {}

  double spin_wheel() override {
    ++count_;
    return source_.spin_wheel();
  }

  std::uint64_t count() const { return count_; }

 private:
  Source& source_;
  std::uint64_t count_ = 0;
};

}  // namespace orvanta::wheel

#endif  // ORVANTA_WHEEL_WHEEL_H_
