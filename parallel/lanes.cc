#include "parallel/lanes.h"

#include <array>
#include <limits>
#include <optional>
#include <vector>

#include "parallel/estimates.h"
#include "simhost/wheel.h"

#if (defined(__GNUC__) || defined(__clang__)) && defined(__x86_64__) && !defined(_WIN32)
// mingw does not align the stack for spilled AVX registers: Windows builds
// step lanes in plain code.
#define ORVANTA_AVX2_LANES 1
#include <immintrin.h>
#endif

namespace orvanta::parallel {

namespace {

using simulated_run_internal::answer_before_spin;
using simulated_run_internal::CentsState;
using simulated_run_internal::play_whole_cents_from;
using simulated_run_internal::settle_on_mark;

using Stream = std::array<std::uint64_t, 4>;

// A lane's stream as a spin source for the one-run loop's own steps: the
// pockets of the seeded wheel on the same stream; the stream moves on.
class LaneSpins {
 public:
  explicit LaneSpins(Stream& stream) : stream_(stream), generator_(stream) {}
  ~LaneSpins() { stream_ = generator_.state(); }
  LaneSpins(const LaneSpins&) = delete;
  LaneSpins& operator=(const LaneSpins&) = delete;

  double spin_wheel() { return static_cast<int>(generator_.below(simhost::kPockets)); }

 private:
  Stream& stream_;
  simhost::Xoshiro256pp generator_;
};

// A level's rung as the lanes read it: what a lost and a won spin add side
// by side, so that the spin's outcome picks one by index, and the highest
// balance that is not sure to play the level: a balance above it and below
// the target surely plays (the rung's low - 1, or the largest number when
// no balance lies between).
struct LaneRung {
  long long add[2];  // lost, won
  long long unsure_up_to;
  long long unused;  // keeps a rung 32 bytes, four 8-byte words
};

// Where a lane's run stands before its next spin, which it plays. won_at is
// kept only when the one-run loop's settling left the lane: the test before
// the next spin needs it then, and never after a spin that was sure.
struct Lane {
  Stream stream{};
  long long cents = 0;
  long long mark = 0;
  long long level = 1;
  long long mark_won_at = 0;
  std::size_t won_at = 0;
};

using Lanes = std::array<Lane, kLanes>;

class LanePlay {
 public:
  LanePlay(StakeLadder& ladder, std::uint64_t seed, std::uint64_t estimate, int first, int count)
      : ladder_(ladder), seed_(seed), estimate_(estimate), next_(first), end_(first + count) {
    for (const StakeLadder::Rung& rung : ladder.rungs()) {
      const long long up_to = rung.span == 0 ? std::numeric_limits<long long>::max() : rung.low - 1;
      rungs_.push_back({{rung.loss, rung.win}, up_to, 0});
    }
    held_.fill(true);
  }

  int play(LaneStep step) {
    Lanes lanes{};
    for (std::size_t held = 0; held < kLanes; ++held) {
      if (!start(lanes[held])) return finish(lanes, held);
    }
#ifdef ORVANTA_AVX2_LANES
    if (step == LaneStep::kAvx2) {
      while (step_wide(lanes)) {
      }
      return finish_held(lanes);
    }
#endif
    (void)step;
    while (step_portable(lanes)) {
    }
    return finish_held(lanes);
  }

 private:
  // Steps every lane until a spin of some lane is not sure in cents (or
  // once), then settles those lanes; false when a run ended and none was
  // left to start.
  bool step_portable(Lanes& lanes, bool once = false) {
    const LaneRung* const rungs = rungs_.data();
    const long long target = ladder_.target_cents();
    for (;;) {
      unsigned unsure = 0;
      unsigned wins = 0;
      unsigned ties = 0;
      for (std::size_t i = 0; i < kLanes; ++i) {
        Lane& lane = lanes[i];
        simhost::Xoshiro256pp generator(lane.stream);
        const auto win = static_cast<unsigned>(generator.below(simhost::kPockets) - 4 < 30);
        lane.stream = generator.state();
        const long long level = lane.level;
        const long long cents = lane.cents + rungs[level].add[win];
        const long long mark = lane.mark;
        const auto tie = static_cast<unsigned>(cents == mark);
        const bool raise = win != 0 && cents > mark;
        lane.mark = raise ? cents : mark;
        lane.mark_won_at = raise ? level : lane.mark_won_at;
        lane.cents = cents;
        lane.level = raise ? 1 : level + 1 - win;
        const auto sure = static_cast<unsigned>(cents > rungs[lane.level].unsure_up_to) &
                          static_cast<unsigned>(cents < target) & (tie ^ 1);
        unsure |= (sure ^ 1) << i;
        wins |= win << i;
        ties |= tie << i;
      }
      if (unsure != 0) return settle_all(lanes, unsure, wins, ties);
      if (once) return true;
    }
  }

#ifdef ORVANTA_AVX2_LANES
  // step_portable, four lanes to an instruction: the same draws (xoshiro256++
  // and Lemire's bounded draw, its high word worked out from 32-bit
  // products), the same additions and comparisons.
  __attribute__((target("avx2"))) bool step_wide(Lanes& lanes) {
    alignas(32) long long words[4][kLanes];
    for (std::size_t w = 0; w < 4; ++w)
      for (std::size_t i = 0; i < kLanes; ++i)
        words[w][i] = static_cast<long long>(lanes[i].stream[w]);
    alignas(32) long long cents_in[kLanes];
    alignas(32) long long mark_in[kLanes];
    alignas(32) long long level_in[kLanes];
    alignas(32) long long mark_won_at_in[kLanes];
    for (std::size_t i = 0; i < kLanes; ++i) {
      cents_in[i] = lanes[i].cents;
      mark_in[i] = lanes[i].mark;
      level_in[i] = lanes[i].level;
      mark_won_at_in[i] = lanes[i].mark_won_at;
    }
    __m256i s0 = _mm256_load_si256(reinterpret_cast<const __m256i*>(words[0]));
    __m256i s1 = _mm256_load_si256(reinterpret_cast<const __m256i*>(words[1]));
    __m256i s2 = _mm256_load_si256(reinterpret_cast<const __m256i*>(words[2]));
    __m256i s3 = _mm256_load_si256(reinterpret_cast<const __m256i*>(words[3]));
    __m256i cents = _mm256_load_si256(reinterpret_cast<const __m256i*>(cents_in));
    __m256i mark = _mm256_load_si256(reinterpret_cast<const __m256i*>(mark_in));
    __m256i level = _mm256_load_si256(reinterpret_cast<const __m256i*>(level_in));
    __m256i mark_won_at = _mm256_load_si256(reinterpret_cast<const __m256i*>(mark_won_at_in));
    const __m256i pockets = _mm256_set1_epi64x(simhost::kPockets);
    const __m256i three = _mm256_set1_epi64x(3);
    const __m256i thirty_four = _mm256_set1_epi64x(34);
    const __m256i one = _mm256_set1_epi64x(1);
    const __m256i target = _mm256_set1_epi64x(ladder_.target_cents());
    const long long* const table = &rungs_.data()->add[0];
    const long long* const up_to = &rungs_.data()->unsure_up_to;
    __m256i win = _mm256_setzero_si256();
    __m256i tie = _mm256_setzero_si256();
    int unsure = 0;
    for (;;) {
      // xoshiro256++
      const __m256i sum = _mm256_add_epi64(s0, s3);
      const __m256i x = _mm256_add_epi64(
          _mm256_or_si256(_mm256_slli_epi64(sum, 23), _mm256_srli_epi64(sum, 41)), s0);
      const __m256i t = _mm256_slli_epi64(s1, 17);
      __m256i n2 = _mm256_xor_si256(s2, s0);
      __m256i n3 = _mm256_xor_si256(s3, s1);
      const __m256i n1 = _mm256_xor_si256(s1, n2);
      const __m256i n0 = _mm256_xor_si256(s0, n3);
      n2 = _mm256_xor_si256(n2, t);
      n3 = _mm256_or_si256(_mm256_slli_epi64(n3, 45), _mm256_srli_epi64(n3, 19));
      // x * 37 = high * 2^64 + low, from the two 32-bit halves of x.
      const __m256i low_part = _mm256_mul_epu32(x, pockets);
      const __m256i middle = _mm256_add_epi64(_mm256_mul_epu32(_mm256_srli_epi64(x, 32), pockets),
                                              _mm256_srli_epi64(low_part, 32));
      const __m256i pocket = _mm256_srli_epi64(middle, 32);
      // Lemire's draw rejects a low word below 2^64 mod 37 = 12, which
      // needs the low word's upper half (middle's lower half) to be zero.
      if (_mm256_movemask_pd(_mm256_castsi256_pd(_mm256_cmpeq_epi64(
              _mm256_slli_epi64(middle, 32), _mm256_setzero_si256()))) != 0) [[unlikely]] {
        break;
      }
      s0 = n0;
      s1 = n1;
      s2 = n2;
      s3 = n3;
      win = _mm256_and_si256(_mm256_cmpgt_epi64(pocket, three),
                             _mm256_cmpgt_epi64(thirty_four, pocket));
      const __m256i index = _mm256_sub_epi64(_mm256_slli_epi64(level, 2), win);
      const __m256i next_cents = _mm256_add_epi64(cents, _mm256_i64gather_epi64(table, index, 8));
      tie = _mm256_cmpeq_epi64(next_cents, mark);
      const __m256i raise = _mm256_and_si256(win, _mm256_cmpgt_epi64(next_cents, mark));
      mark = _mm256_blendv_epi8(mark, next_cents, raise);
      mark_won_at = _mm256_blendv_epi8(mark_won_at, level, raise);
      level = _mm256_blendv_epi8(_mm256_add_epi64(_mm256_add_epi64(level, one), win), one, raise);
      cents = next_cents;
      const __m256i sure = _mm256_andnot_si256(
          tie,
          _mm256_and_si256(_mm256_cmpgt_epi64(cents, _mm256_i64gather_epi64(
                                                         up_to, _mm256_slli_epi64(level, 2), 8)),
                           _mm256_cmpgt_epi64(target, cents)));
      unsure = _mm256_movemask_pd(_mm256_castsi256_pd(sure)) ^ 0xf;
      if (unsure != 0) [[unlikely]]
        break;
    }
    _mm256_store_si256(reinterpret_cast<__m256i*>(words[0]), s0);
    _mm256_store_si256(reinterpret_cast<__m256i*>(words[1]), s1);
    _mm256_store_si256(reinterpret_cast<__m256i*>(words[2]), s2);
    _mm256_store_si256(reinterpret_cast<__m256i*>(words[3]), s3);
    for (std::size_t w = 0; w < 4; ++w)
      for (std::size_t i = 0; i < kLanes; ++i)
        lanes[i].stream[w] = static_cast<std::uint64_t>(words[w][i]);
    _mm256_store_si256(reinterpret_cast<__m256i*>(cents_in), cents);
    _mm256_store_si256(reinterpret_cast<__m256i*>(mark_in), mark);
    _mm256_store_si256(reinterpret_cast<__m256i*>(level_in), level);
    _mm256_store_si256(reinterpret_cast<__m256i*>(mark_won_at_in), mark_won_at);
    for (std::size_t i = 0; i < kLanes; ++i) {
      lanes[i].cents = cents_in[i];
      lanes[i].mark = mark_in[i];
      lanes[i].level = level_in[i];
      lanes[i].mark_won_at = mark_won_at_in[i];
    }
    // A draw that Lemire's method may reject: every lane stands before it
    // and draws it in plain code, rejection and all.
    if (unsure == 0) return step_portable(lanes, true);
    const auto wins = static_cast<unsigned>(_mm256_movemask_pd(_mm256_castsi256_pd(win)));
    const auto ties = static_cast<unsigned>(_mm256_movemask_pd(_mm256_castsi256_pd(tie)));
    return settle_all(lanes, static_cast<unsigned>(unsure), wins, ties);
  }
#endif

  // Settles every lane of `unsure`; false when a run ended and no run was
  // left to start in its place (then its lane holds none).
  bool settle_all(Lanes& lanes, unsigned unsure, unsigned wins, unsigned ties) {
    bool all_held = true;
    for (std::size_t i = 0; i < kLanes; ++i) {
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
    CentsState state{lane.cents, lane.mark, static_cast<std::size_t>(lane.level), 0,
                     static_cast<std::size_t>(lane.mark_won_at)};
    if (tie) {
      state.level -= win ? 0 : 1;
      state.won_at = win ? state.level : 0;
      settle_on_mark(state, win, ladder_);
    } else if (win) {
      // The level that won: kept, or the one that raised the mark.
      state.won_at = lane.cents == lane.mark ? state.mark_won_at : state.level;
    }
    std::optional<bool> answer;
    {
      LaneSpins spins(lane.stream);
      answer = answer_before_spin(spins, ladder_, state);
    }
    if (answer) {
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
          simhost::Xoshiro256pp(stream_seed(seed_, estimate_, static_cast<std::uint64_t>(next_++)))
              .state();
      const CentsState state{ladder_.start_cents(), ladder_.start_cents(), 1, 0, 0};
      std::optional<bool> answer;
      {
        LaneSpins spins(lane.stream);
        answer = answer_before_spin(spins, ladder_, state);
      }
      if (answer) {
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
    lane.level = static_cast<long long>(state.level);
    lane.won_at = state.won_at;
    lane.mark_won_at = static_cast<long long>(state.mark_won_at);
  }

  // Plays the runs of lanes [0, held) to their ends alone, once no run is
  // left to start: lanes without runs would only slow the others down.
  int finish(Lanes& lanes, std::size_t held) {
    for (std::size_t i = 0; i < held; ++i) finish_alone(lanes[i]);
    return successes_;
  }

  int finish_held(Lanes& lanes) {
    for (std::size_t i = 0; i < kLanes; ++i) {
      if (held_[i]) finish_alone(lanes[i]);
    }
    return successes_;
  }

  void finish_alone(Lane& lane) {
    LaneSpins spins(lane.stream);
    const CentsState state{lane.cents, lane.mark, static_cast<std::size_t>(lane.level), lane.won_at,
                           static_cast<std::size_t>(lane.mark_won_at)};
    if (play_whole_cents_from(spins, ladder_, state)) ++successes_;
  }

  StakeLadder& ladder_;
  std::vector<LaneRung> rungs_;
  std::uint64_t seed_;
  std::uint64_t estimate_;
  int next_;
  int end_;
  int successes_ = 0;
  std::array<bool, kLanes> held_{};
};

}  // namespace

bool avx2_lanes_available() {
#ifdef ORVANTA_AVX2_LANES
  return __builtin_cpu_supports("avx2");
#else
  return false;
#endif
}

int count_in_lanes(StakeLadder& ladder, std::uint64_t seed, std::uint64_t estimate, int first,
                   int count, LaneStep step) {
  return LanePlay(ladder, seed, estimate, first, count).play(step);
}

}  // namespace orvanta::parallel
