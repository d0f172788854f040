// Runs of one estimate played several at a time on one thread.
//
// Every run of the command's estimates draws from its own stream, so runs
// are independent and may be played in any order. A single run spends most
// of a spin waiting on the last one: the next draw, the next balance and
// the next level each depend on the spin before. Played side by side in
// lanes, one spin of every lane per step, the runs fill each other's
// waits. Each lane counts its run in whole cents, as the one-run loop does
// (play_simulated_run), and hands the rare spin whose comparisons are not
// sure in cents (a balance on the threshold's, the target's or the mark's
// cent, or outside them where the run ends) to that loop's own settling;
// so each run gives the answer, and draws the spins, it gives alone.

#ifndef ORVANTA_PARALLEL_LANES_H_
#define ORVANTA_PARALLEL_LANES_H_

#include <cstddef>
#include <cstdint>

#include "strategy/estimation/simulated_run.h"

namespace orvanta::parallel {

// The runs played side by side.
inline constexpr std::size_t kLanes = 4;

// The count of runs [first, first + count) of an estimate that reached the
// goal, run i on the seeded wheel of stream_seed(seed, estimate, i), played
// Lanes at a time. REQUIRES: `ladder` is made from limits whose
// whole_cents_exact() holds; first >= 0 and count >= 0. Errors of the
// rule's arithmetic (a stake past every level that can be worked out)
// reach the caller unchanged.
template <std::size_t Lanes = kLanes>
int count_in_lanes(StakeLadder& ladder, std::uint64_t seed, std::uint64_t estimate, int first,
                   int count);

extern template int count_in_lanes<1>(StakeLadder&, std::uint64_t, std::uint64_t, int, int);
extern template int count_in_lanes<4>(StakeLadder&, std::uint64_t, std::uint64_t, int, int);
extern template int count_in_lanes<8>(StakeLadder&, std::uint64_t, std::uint64_t, int, int);

}  // namespace orvanta::parallel

#endif  // ORVANTA_PARALLEL_LANES_H_
