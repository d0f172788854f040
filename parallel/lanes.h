// Runs of one estimate played several at a time on one thread.
//
// Every run of the command's estimates draws from its own stream, so runs
// are independent and may be played in any order. Played side by side in
// lanes, one spin of every lane per step, the runs share the work of a
// step: with AVX2 one instruction draws, adds and compares for four lanes
// at once. Each lane counts its run in whole cents, as the one-run loop
// does (play_simulated_run), and hands the rare spin whose comparisons are
// not sure in cents (a balance on the threshold's, the target's or the
// mark's cent, or outside them where the run ends) to that loop's own
// settling; so each run gives the answer, and draws the spins, it gives
// alone, whatever lane plays it and however the lanes step.

#ifndef ORVANTA_PARALLEL_LANES_H_
#define ORVANTA_PARALLEL_LANES_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "strategy/estimation/stake_ladder.h"

namespace orvanta::parallel {

// The runs played side by side.
inline constexpr std::size_t kLanes = 4;

// How the lanes step: in plain integer code, or four lanes to an AVX2
// instruction.
enum class LaneStep { kPortable, kAvx2 };

// Whether this build and processor step lanes with AVX2. Only then are
// lanes faster than the one-run loop; in plain code they are slower.
bool avx2_lanes_available();

// The state of an xoshiro256++ stream that a run draws its pockets from.
using RunStream = std::array<std::uint64_t, 4>;

// The stream that run i starts from.
using StreamOfRun = std::function<RunStream(int run)>;

// An estimate's ladder as the lanes read it: its levels in whole cents,
// worked out once for all of the estimate's runs, so that counting them
// allocates nothing. Many threads may count with one ladder at once.
class LaneLadder {
 public:
  // REQUIRES: `ladder` is made from limits whose whole_cents_exact() holds.
  explicit LaneLadder(const StakeLadder& ladder);
  ~LaneLadder();
  LaneLadder(const LaneLadder&) = delete;
  LaneLadder& operator=(const LaneLadder&) = delete;

  struct Tables;
  const Tables& tables() const { return *tables_; }

 private:
  std::unique_ptr<Tables> tables_;
};

// The count of runs [first, first + count) that reached the goal, run i
// drawing its pockets (xoshiro256++ with Lemire's bounded draw, as the
// seeded wheel draws them) from stream_of(i), played kLanes at a time.
// REQUIRES: count >= 0; kAvx2 only when avx2_lanes_available(). Errors of
// the rule's arithmetic (a stake past every level that can be worked out)
// reach the caller unchanged.
int count_in_lanes(const LaneLadder& ladder, const StreamOfRun& stream_of, int first, int count,
                   LaneStep step);

// The same, run i on the seeded wheel of wheel::stream_seed(seed, estimate, i).
int count_in_lanes(const LaneLadder& ladder, std::uint64_t seed, std::uint64_t estimate, int first,
                   int count, LaneStep step);

}  // namespace orvanta::parallel

#endif  // ORVANTA_PARALLEL_LANES_H_
