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
  static_assert(Lanes >= 1 && Lanes <= 32);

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
    const LaneRung* const rungs = rungs_.data();
    for (;;) {
      // One spin of every lane, without a branch on its outcome; the lanes
      // whose spin is not sure in cents are settled afterwards.
      unsigned unsure = 0;
      unsigned wins = 0;
      unsigned ties = 0;
#pragma GCC unroll 32
      for (std::size_t i = 0; i < Lanes; ++i) {
        Lane& lane = lanes[i];
        const auto win = static_cast<unsigned>(lane.stream.below(simhost::kPockets) - 4 < 30);
        const std::size_t level = lane.level;
        const long long cents = lane.cents + rungs[level].add[win];
        const long long mark = lane.mark;
        const auto tie = static_cast<unsigned>(cents == mark);
        const auto raise = win & static_cast<unsigned>(cents > mark);
        const std::size_t raised = 0 - static_cast<std::size_t>(raise);
        const std::size_t next_level = ((level + 1 - win) & ~raised) | (1 & raised);
        lane.mark = mark + ((cents - mark) & -static_cast<long long>(raise));
        lane.mark_won_at ^= (lane.mark_won_at ^ level) & raised;
        lane.cents = cents;
        lane.level = next_level;
        const LaneRung& next = rungs[next_level];
        const auto off = static_cast<unsigned>(
            static_cast<unsigned long long>(cents - next.low) >= next.span);
        unsure |= (tie | off) << i;
        wins |= win << i;
        ties |= tie << i;
      }
      if (unsure != 0) [[unlikely]] {
        if (!settle_all(lanes, unsure, wins, ties)) return finish_held(lanes);
      }
    }
  }

 private:
  // Settles every lane of `unsure`; false when a run ended and no run was
  // left to start in its place (then its lane holds none: held_ is false).
  bool settle_all(std::array<Lane, Lanes>& lanes, unsigned unsure, unsigned wins,
                  unsigned ties) {
    bool all_held = true;
    for (std::size_t i = 0; i < Lanes; ++i) {
      if ((unsure >> i & 1) == 0) continue;
      if (!settle(lanes[i], (wins >> i & 1) != 0, (ties >> i & 1) != 0)) {
        held_[i] = false;
        all_held = false;
      }
    }
    return all_held;
  }

  // Settles the spin the lane just played as the one-run loop settles it,
  // then makes the test before the next spin; a run that ends is counted
  // and the next one started in its lane. The step left the lane as
  // play_sure_spins leaves it, except on the mark's cent (`tie`), where the
  // level was raised after a loss and kept after a win, the mark kept.
  bool settle(Lane& lane, bool win, bool tie) {
    CentsState state{lane.cents, lane.mark, lane.level, 0, lane.mark_won_at};
    if (tie) {
      state.level -= win ? 0 : 1;
      state.won_at = win ? state.level : 0;
      settle_on_mark(state, win, ladder_);
    } else if (win) {
      // The level that won: kept, or the one that raised the mark.
      state.won_at = lane.cents == lane.mark ? lane.mark_won_at : lane.level;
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
    for (std::size_t i = 0; i < held; ++i) finish_alone(lanes[i]);
    return successes_;
  }

  int finish_held(std::array<Lane, Lanes>& lanes) {
    for (std::size_t i = 0; i < Lanes; ++i) {
      if (held_[i]) finish_alone(lanes[i]);
    }
    return successes_;
  }

  void finish_alone(Lane& lane) {
    LaneSpins spins{lane.stream};
    const CentsState state{lane.cents, lane.mark, lane.level, lane.won_at, lane.mark_won_at};
    if (play_whole_cents_from(spins, ladder_, state)) ++successes_;
  }

  StakeLadder& ladder_;
  std::vector<LaneRung> rungs_;
  std::uint64_t seed_;
  std::uint64_t estimate_;
  int next_;
  int end_;
  int successes_ = 0;
  std::array<bool, Lanes> held_ = filled();

  static std::array<bool, Lanes> filled() {
    std::array<bool, Lanes> all{};
    all.fill(true);
    return all;
  }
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
