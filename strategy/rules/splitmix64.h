// splitmix64's parts, written once for the core's hash tables and for the
// seeding of the wheel's streams.

#ifndef ORVANTA_STRATEGY_RULES_SPLITMIX64_H_
#define ORVANTA_STRATEGY_RULES_SPLITMIX64_H_

#include <cstdint>

namespace orvanta {

// splitmix64's golden-ratio increment.
inline constexpr std::uint64_t kSplitmix64Gamma = 0x9e3779b97f4a7c15ULL;

// splitmix64's finaliser: a bijection of 64-bit words that mixes every
// input bit into every output bit.
constexpr std::uint64_t splitmix64_mix(std::uint64_t z) {
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

}  // namespace orvanta

#endif  // ORVANTA_STRATEGY_RULES_SPLITMIX64_H_
