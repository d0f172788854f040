// The seeds of the command's streams: every run of an estimate draws from
// a seeded wheel of its own, derived from the seed and the run's place, so
// an answer does not depend on the order in which runs are played, nor on
// the number of threads, nor on the platform.

#ifndef ORVANTA_WHEEL_STREAM_SEED_H_
#define ORVANTA_WHEEL_STREAM_SEED_H_

#include <cstdint>

#include "strategy/rules/splitmix64.h"

namespace orvanta::wheel {

// The seed of the wheel of run `run` of estimate `estimate` (the chip's
// position in a search, 0 for a lone percentage), through splitmix64's
// finaliser: distinct places give unrelated streams.
constexpr std::uint64_t stream_seed(std::uint64_t seed, std::uint64_t estimate, std::uint64_t run) {
  return splitmix64_mix(splitmix64_mix(seed + kSplitmix64Gamma * (estimate + 1)) +
                        kSplitmix64Gamma * (run + 1));
}

}  // namespace orvanta::wheel

#endif  // ORVANTA_WHEEL_STREAM_SEED_H_
