// xoshiro256++ with Lemire's unbiased bounded draw: the generator of the
// seeded wheel and of the command's streams, the same on every platform
// and standard library.

#ifndef ORVANTA_WHEEL_XOSHIRO256PP_H_
#define ORVANTA_WHEEL_XOSHIRO256PP_H_

#include <array>
#include <cstdint>

#if defined(_MSC_VER) && !defined(__clang__)
#include <intrin.h>  // _umul128: MSVC has no 128-bit integer type
#endif

#include "strategy/rules/splitmix64.h"

namespace orvanta::wheel {

// xoshiro256++ 1.0 by Blackman and Vigna.
class Xoshiro256pp {
 public:
  // The state that splitmix64 seeded with `seed` gives.
  explicit Xoshiro256pp(std::uint64_t seed) {
    for (auto& word : s_) word = splitmix64_mix(seed += kSplitmix64Gamma);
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

}  // namespace orvanta::wheel

#endif  // ORVANTA_WHEEL_XOSHIRO256PP_H_
