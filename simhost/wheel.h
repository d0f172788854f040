// The embedded host's spin sources: a seeded single-zero wheel and a
// scripted list of pockets.
//
// SeededWheel draws each of the 37 pockets with equal chance from
// xoshiro256++ (seeded through splitmix64) with Lemire's unbiased bounded
// draw, so a seed gives the same spins on every platform and standard
// library.

#ifndef ORVANTA_SIMHOST_WHEEL_H_
#define ORVANTA_SIMHOST_WHEEL_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#if defined(_MSC_VER) && !defined(__clang__)
#include <intrin.h>  // _umul128: MSVC has no 128-bit integer type
#endif

#include "strategy/host/spin_source.h"

namespace orvanta::simhost {

inline constexpr int kPockets = 37;

// splitmix64's finaliser: a bijection of 64-bit words that mixes every
// input bit into every output bit.
inline std::uint64_t mix64(std::uint64_t z) {
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

// splitmix64's golden-ratio increment.
inline constexpr std::uint64_t kGoldenGamma = 0x9e3779b97f4a7c15ULL;

// xoshiro256++ 1.0 by Blackman and Vigna.
class Xoshiro256pp {
 public:
  // The state that splitmix64 seeded with `seed` gives.
  explicit Xoshiro256pp(std::uint64_t seed) {
    for (auto& word : s_) word = mix64(seed += kGoldenGamma);
  }

  // The generator in a given state, and its state: for stepping several
  // generators side by side.
  explicit Xoshiro256pp(const std::array<std::uint64_t, 4>& state) : s_(state) {}
  const std::array<std::uint64_t, 4>& state() const { return s_; }

  std::uint64_t next() {
    const std::uint64_t result = rotl(s_[0] + s_[3], 23) + s_[0];
    const std::uint64_t t = s_[1] << 17;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = rotl(s_[3], 45);
    return result;
  }

  // A whole number from 0 to bound - 1, every value equally likely.
  // REQUIRES: bound > 0.
  std::uint64_t below(std::uint64_t bound) {
    std::uint64_t low = 0;
    std::uint64_t high = multiply(next(), bound, low);
    if (low < bound) [[unlikely]] {
      const std::uint64_t threshold = (0 - bound) % bound;
      while (low < threshold) high = multiply(next(), bound, low);
    }
    return high;
  }

 private:
  // The 128-bit product a * b: returns its high half, stores its low half.
  static std::uint64_t multiply(std::uint64_t a, std::uint64_t b, std::uint64_t& low) {
#if defined(_MSC_VER) && !defined(__clang__)
    std::uint64_t high = 0;
    low = _umul128(a, b, &high);
    return high;
#else
    __extension__ using Wide = unsigned __int128;
    const Wide product = static_cast<Wide>(a) * b;
    low = static_cast<std::uint64_t>(product);
    return static_cast<std::uint64_t>(product >> 64);
#endif
  }

  static std::uint64_t rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

  std::array<std::uint64_t, 4> s_;
};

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

}  // namespace orvanta::simhost

#endif  // ORVANTA_SIMHOST_WHEEL_H_
