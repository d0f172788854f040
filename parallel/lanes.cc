#include "parallel/lanes.h"

#include <array>
#include <optional>
#include <utility>
#include <vector>

#include "parallel/estimates.h"
#include "simhost/wheel.h"

namespace orvanta::parallel {

namespace {

using simulated_run_internal::answer_before_spin;
using simulated_run_internal::CentsState;
using simulated_run_internal::play_whole_cents_from;
using simulated_run_internal::settle_on_mark;

// A lane's stream as a spin source for the one-run loop's own steps: the
// pockets of the seeded wheel on the same stream.
struct LaneSpins {
  simhost::Xoshiro256pp& stream;
  double spin_wheel() { return static_cast<int>(stream.below(simhost::kPockets)); }
};

// A level's rung with what a lost and a won spin add side by side, so that
// the spin's outcome picks one by index and the step has no branch on it.
struct LaneRung {
  long long add[2];  // lost, won
  long long low;
  unsigned long long span;
};

// Where a lane's run stands before its next spin, which it plays. won_at is
// kept only when the one-run loop's settling left the lane: the test before
// the next spin needs it then, and never after a spin that was sure.
struct Lane {
  simhost::Xoshiro256pp stream{0};
  long long cents = 0;
  long long mark = 0;
  std::size_t level = 1;
  std::size_t won_at = 0;
  std::size_t mark_won_at = 0;
};

template <std::size_t Lanes>
class LanePlay {
 public:
  LanePlay(StakeLadder& ladder, std::uint64_t seed, std::uint64_t estimate, int first, int count)
      : ladder_(ladder), seed_(seed), estimate_(estimate), next_(first), end_(first + count) {
    for (const StakeLadder::Rung& rung : ladder.rungs()) {
      rungs_.push_back({{rung.loss, rung.win}, rung.low, rung.span});
    }
  }

  int play() {
    std::array<Lane, Lanes> lanes{};
    for (std::size_t held = 0; held < Lanes; ++held) {
      if (!start(lanes[held])) return finish(lanes, held);
    }
    for (;;) {
      for (std::size_t i = 0; i < Lanes; ++i) {
        if (!step(lanes[i])) [[unlikely]] {
          std::swap(lanes[i], lanes[Lanes - 1]);
          return finish(lanes, Lanes - 1);
        }
      }
    }
  }

 private:
  // Plays the lane's next spin; false when its run ended and no run is left
  // to start in its place. The spin is played as play_sure_spins plays it:
  // on the mark's cent, or where the next test is not sure in cents, the
  // lane is settled by the one-run loop's own steps.
  bool step(Lane& lane) {
    const bool win = lane.stream.below(simhost::kPockets) - 4 < 30;  // pockets 4 to 33
    const LaneRung& rung = rungs_[lane.level];
    const long long cents = lane.cents + rung.add[win];
    const bool raise = win & (cents > lane.mark);
    const std::size_t level = raise ? 1 : lane.level + !win;
    const LaneRung& next = rungs_[level];
    if ((cents == lane.mark) | (static_cast<unsigned long long>(cents - next.low) >= next.span))
        [[unlikely]] {
      return settle(lane, cents, win);
    }
    lane.mark_won_at = raise ? lane.level : lane.mark_won_at;
    lane.mark = raise ? cents : lane.mark;
    lane.cents = cents;
    lane.level = level;
    return true;
  }

  // The spin just played, at lane.level, that left `cents`, settled as the
  // one-run loop settles it, and the test before the next spin; a run that
  // ends is counted and the next one started in its lane.
  bool settle(Lane& lane, long long cents, bool win) {
    CentsState state{cents, lane.mark, lane.level, win ? lane.level : 0, lane.mark_won_at};
    if (cents == lane.mark) {
      settle_on_mark(state, win, ladder_);
    } else if (win && cents > lane.mark) {
      state.mark = cents;
      state.mark_won_at = lane.level;
      state.level = 1;
    } else if (!win) {
      ++state.level;
    }
    LaneSpins spins{lane.stream};
    if (const std::optional<bool> answer = answer_before_spin(spins, ladder_, state)) {
      successes_ += *answer ? 1 : 0;
      return start(lane);
    }
    keep(lane, state);
    return true;
  }

  // Starts the next run that plays a spin in the lane, counting those that
  // end before it; false when none is left.
  bool start(Lane& lane) {
    while (next_ < end_) {
      lane.stream =
          simhost::Xoshiro256pp(stream_seed(seed_, estimate_, static_cast<std::uint64_t>(next_++)));
      const CentsState state{ladder_.start_cents(), ladder_.start_cents(), 1, 0, 0};
      LaneSpins spins{lane.stream};
      if (const std::optional<bool> answer = answer_before_spin(spins, ladder_, state)) {
        successes_ += *answer ? 1 : 0;
        continue;
      }
      keep(lane, state);
      return true;
    }
    return false;
  }

  static void keep(Lane& lane, const CentsState& state) {
    lane.cents = state.cents;
    lane.mark = state.mark;
    lane.level = state.level;
    lane.won_at = state.won_at;
    lane.mark_won_at = state.mark_won_at;
  }

  // Plays the runs of lanes [0, held) to their ends alone, once no run is
  // left to start: lanes without runs would only slow the others down.
  int finish(std::array<Lane, Lanes>& lanes, std::size_t held) {
    for (std::size_t i = 0; i < held; ++i) {
      Lane& lane = lanes[i];
      LaneSpins spins{lane.stream};
      const CentsState state{lane.cents, lane.mark, lane.level, lane.won_at, lane.mark_won_at};
      if (play_whole_cents_from(spins, ladder_, state)) ++successes_;
    }
    return successes_;
  }

  StakeLadder& ladder_;
  std::vector<LaneRung> rungs_;
  std::uint64_t seed_;
  std::uint64_t estimate_;
  int next_;
  int end_;
  int successes_ = 0;
};

}  // namespace

template <std::size_t Lanes>
int count_in_lanes(StakeLadder& ladder, std::uint64_t seed, std::uint64_t estimate, int first,
                   int count) {
  return LanePlay<Lanes>(ladder, seed, estimate, first, count).play();
}

template int count_in_lanes<1>(StakeLadder&, std::uint64_t, std::uint64_t, int, int);
template int count_in_lanes<4>(StakeLadder&, std::uint64_t, std::uint64_t, int, int);
template int count_in_lanes<8>(StakeLadder&, std::uint64_t, std::uint64_t, int, int);

}  // namespace orvanta::parallel
