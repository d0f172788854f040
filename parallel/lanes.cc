#include "parallel/lanes.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <optional>
#include <vector>

#include "strategy/estimation/whole_cents_run.h"
#include "strategy/rules/ten_street_bet.h"
#include "wheel/stream_seed.h"
#include "wheel/xoshiro256pp.h"

#if (defined(__GNUC__) || defined(__clang__)) && defined(__x86_64__) && !defined(_WIN32)
// mingw does not align the stack for spilled AVX registers: Windows builds
// step lanes in plain code.
#define ORVANTA_AVX2_LANES 1
#include <immintrin.h>
#define ORVANTA_AVX2 __attribute__((target("avx2")))
#endif

namespace orvanta::parallel {

namespace {

using whole_cents::answer_before_spin;
using whole_cents::CentsState;
using whole_cents::ends_at_target;
using whole_cents::play_whole_cents_from;
using whole_cents::plays_at;
using whole_cents::settle_on_mark;

// A stream as a spin source for the one-run loop's own steps: the pockets
// of the seeded wheel on the same stream; the stream moves on.
class StreamSpins {
 public:
  explicit StreamSpins(RunStream& stream) : stream_(stream), generator_(stream) {}
  ~StreamSpins() { stream_ = generator_.state(); }
  StreamSpins(const StreamSpins&) = delete;
  StreamSpins& operator=(const StreamSpins&) = delete;

  double spin_wheel() { return static_cast<int>(generator_.below(kPockets)); }

 private:
  RunStream& stream_;
  wheel::Xoshiro256pp generator_;
};

// The levels that the vector step reads from tables of 32-bit words held
// in registers (one eight-word register per table); a lane above them is
// read from the whole tables in memory, which costs a gather.
constexpr std::size_t kRegisterLevels = 8;

// What a step of a lane reports, as bits of its lane's place in a word.
struct StepBits {
  unsigned unsure = 0;  // the continuation test before the next spin is not sure in cents
  unsigned wins = 0;    // the spin was won
  unsigned ties = 0;    // the spin landed on the mark's cent
};

// Where the lanes' runs stand before their next spins, which they play:
// each quantity of every lane side by side, as a vector register holds it.
// Cents are counted from base (the first level's loss floor) and levels
// from 0, so that a table of levels is read at the level itself; a mark
// not reached by a won spin was won "at" -1.
struct alignas(32) LaneState {
  std::uint64_t stream[4][kLanes];
  long long cents[kLanes];
  long long mark[kLanes];
  long long level[kLanes];
  long long mark_won_at[kLanes];
};

}  // namespace

// What every lane of an estimate reads, worked out once.
struct LaneLadder::Tables {
  explicit Tables(const StakeLadder& from);

  // The ladder itself, for the one-run loop's own settling. Once made
  // ready it is only read (every level a lane looks at is worked out),
  // except past every level counted in cents, where the rule's own loop
  // works levels out: counts then play on copies of their own (shared()).
  mutable StakeLadder ladder;
  bool shared() const { return ladder.rungs_end_runs(); }

  std::size_t last = 0;  // the last rung's level
  long long base = 0;    // the first level's loss floor, in cents
  long long target = 0;  // from base
  long long start = 0;   // from base
  bool fresh_runs_play = false;
  // By level - 1: what a spin debits, what a won one credits back, and the
  // highest balance that is not sure to play (the threshold's cent, or the
  // largest number where no balance is), in cents.
  std::vector<long long> stake;
  std::vector<long long> credit;
  std::vector<long long> up_to;
  // By level: whether a balance on the target's cent that a spin won at
  // that level credited lies at or above the target.
  std::vector<bool> reaches_on_target;
  std::size_t register_levels = 0;
  alignas(32) std::uint32_t register_stake[kRegisterLevels] = {};
  alignas(32) std::uint32_t register_credit[kRegisterLevels] = {};
  alignas(32) std::uint32_t register_up_to[kRegisterLevels] = {};
};

LaneLadder::Tables::Tables(const StakeLadder& from) : ladder(from) {
  // Builds the rungs, and with them the start and the target in cents.
  const std::vector<StakeLadder::Rung>& rungs = ladder.rungs();
  last = rungs.size() - 1;
  base = rungs[1].threshold + rungs[1].loss;
  target = ladder.target_cents() - base;
  start = ladder.start_cents() - base;
  for (std::size_t level = 1; level < last; ++level) {
    const StakeLadder::Rung& rung = rungs[level];
    stake.push_back(-rung.loss);
    credit.push_back(rung.win - rung.loss);
    up_to.push_back(rung.threshold - base);
  }
  // The last level is never played in a lane: its test ends the run, or
  // (past every level counted in cents) hands it to the rule's own loop.
  stake.push_back(0);
  credit.push_back(0);
  up_to.push_back(ladder.rungs_end_runs() ? rungs[last].threshold - base
                                          : std::numeric_limits<long long>::max());
  // Register levels: those below the last whose words fit in 32 bits.
  const auto fits = [](long long word) {
    return word >= 0 && word <= static_cast<long long>(std::numeric_limits<std::uint32_t>::max());
  };
  while (register_levels < std::min(kRegisterLevels, last - 1)) {
    const std::size_t at = register_levels;
    if (!fits(stake[at]) || !fits(credit[at]) || !fits(up_to[at])) break;
    register_stake[at] = static_cast<std::uint32_t>(stake[at]);
    register_credit[at] = static_cast<std::uint32_t>(credit[at]);
    register_up_to[at] = static_cast<std::uint32_t>(up_to[at]);
    ++register_levels;
  }
  // Past every level counted in cents no stake is worked out, and no
  // lane settles a spin there.
  reaches_on_target.assign(last + 1, false);
  const std::size_t counted = ladder.rungs_end_runs() ? last : last - 1;
  for (std::size_t level = 1; level <= counted; ++level) {
    reaches_on_target[level] =
        whole_cents::balance_of(ladder.target_cents(), level, ladder) >= ladder.target();
  }
  const CentsState fresh{ladder.start_cents(), ladder.start_cents(), 1, 0, 0};
  fresh_runs_play = (last != 1 || ladder.rungs_end_runs()) &&
                    plays_at(fresh.cents, fresh.won_at, fresh.level, ladder);
}

LaneLadder::LaneLadder(const StakeLadder& ladder) : tables_(std::make_unique<Tables>(ladder)) {}

LaneLadder::~LaneLadder() = default;

namespace {

#ifdef ORVANTA_AVX2_LANES
namespace wide {

// The lanes' streams in four registers, one word of every lane's stream
// in each.
struct Words {
  __m256i s0, s1, s2, s3;
};

// LaneState in registers.
struct Lanes {
  Words streams;
  __m256i cents, mark, level, mark_won_at;
};

}  // namespace wide
#endif

// Runs played side by side in lanes, drawing from Streams: a call with a
// run's number gives its first stream.
template <class Streams>
class LanePlay {
 public:
  using Tables = LaneLadder::Tables;

  LanePlay(const Tables& tables, StakeLadder& ladder, const Streams& streams, int first, int count)
      : t_(tables),
        ladder_(ladder),
        streams_(streams),
        next_(first),
        end_(first + count),
        ahead_first_(first) {}

  int play(LaneStep step) {
    for (std::size_t lane = 0; lane < kLanes; ++lane) {
      Lane run;
      live_[lane] = start(run);
      // A lane that never had a run steps a stream of its own.
      if (!live_[lane]) run.stream = wheel::Xoshiro256pp(lane + 1).state();
      put(lane, run);
      if (!live_[lane]) rest(lane);
    }
    while (live_lanes() > 1) {
      const StepBits bits = step_of(step);
      if (bits.unsure != 0) settle(bits);
    }
    return finish();
  }

 private:
  // A lane's run in the one-run loop's own terms: absolute cents, levels
  // from 1; won_at says how the balance was reached.
  struct Lane {
    RunStream stream{};
    CentsState state{};
  };

  std::size_t live_lanes() const {
    return static_cast<std::size_t>(std::count(live_.begin(), live_.end(), true));
  }

  Lane take(std::size_t lane) const {
    Lane out;
    for (std::size_t word = 0; word < 4; ++word) out.stream[word] = state_.stream[word][lane];
    out.state = {state_.cents[lane] + t_.base, state_.mark[lane] + t_.base,
                 static_cast<std::size_t>(state_.level[lane] + 1), won_at_[lane],
                 static_cast<std::size_t>(state_.mark_won_at[lane] + 1)};
    return out;
  }

  void put(std::size_t lane, const Lane& from) {
    for (std::size_t word = 0; word < 4; ++word) state_.stream[word][lane] = from.stream[word];
    state_.cents[lane] = from.state.cents - t_.base;
    state_.mark[lane] = from.state.mark - t_.base;
    state_.level[lane] = static_cast<long long>(from.state.level) - 1;
    state_.mark_won_at[lane] = static_cast<long long>(from.state.mark_won_at) - 1;
    won_at_[lane] = from.state.won_at;
  }

  // A fresh run's state in a lane, on its own stream.
  void fresh(std::size_t lane) {
    state_.cents[lane] = t_.start;
    state_.mark[lane] = t_.start;
    state_.level[lane] = 0;
    state_.mark_won_at[lane] = -1;
    won_at_[lane] = 0;
  }

  // A lane with no run left to play goes on stepping a run of its own,
  // never counted, while the others play theirs.
  void rest(std::size_t lane) {
    if (t_.fresh_runs_play) fresh(lane);
  }

  // Plays spins of every lane until one's is not sure in cents: one spin
  // in plain code, or as many as are sure with AVX2.
  StepBits step_of(LaneStep step) {
#ifdef ORVANTA_AVX2_LANES
    if (step == LaneStep::kAvx2) return step_wide();
#endif
    (void)step;
    return step_each();
  }

  // Plays one spin of every lane, drawing as the seeded wheel draws.
  StepBits step_each() {
    StepBits bits;
    won_at_.fill(0);
    for (std::size_t lane = 0; lane < kLanes; ++lane) {
      RunStream stream;
      for (std::size_t word = 0; word < 4; ++word) stream[word] = state_.stream[word][lane];
      wheel::Xoshiro256pp generator(stream);
      const std::uint64_t pocket = generator.below(kPockets);
      for (std::size_t word = 0; word < 4; ++word)
        state_.stream[word][lane] = generator.state()[word];
      const bool win = pocket - kFirstWinningPocket < kWinningPockets;
      const auto level = static_cast<std::size_t>(state_.level[lane]);
      const long long cents = state_.cents[lane] - t_.stake[level] + (win ? t_.credit[level] : 0);
      const long long mark = state_.mark[lane];
      const bool tie = cents == mark;
      // A lost spin never passes the mark (a stake is never below zero),
      // so only a won one raises it.
      if (cents > mark) {
        state_.mark[lane] = cents;
        state_.mark_won_at[lane] = state_.level[lane];
        state_.level[lane] = 0;
      } else if (!win) {
        ++state_.level[lane];
      }
      state_.cents[lane] = cents;
      const bool sure = !tie && cents > t_.up_to[static_cast<std::size_t>(state_.level[lane])] &&
                        cents < t_.target;
      bits.unsure |= static_cast<unsigned>(!sure) << lane;
      bits.wins |= static_cast<unsigned>(win) << lane;
      bits.ties |= static_cast<unsigned>(tie) << lane;
    }
    return bits;
  }

#ifdef ORVANTA_AVX2_LANES
  ORVANTA_AVX2 StepBits step_wide();
  ORVANTA_AVX2 unsigned settle_wide(unsigned unsure, unsigned wins, unsigned ties,
                                    wide::Lanes& lanes);
#endif

  // Settles every lane whose last spin was not sure in cents: a run that
  // ended is counted and the next one started in its lane.
  void settle(const StepBits& bits) {
    for (unsigned left = bits.unsure; left != 0; left &= left - 1) {
      const auto lane = static_cast<std::size_t>(std::countr_zero(left));
      const bool win = (bits.wins >> lane & 1) != 0;
      const bool tie = (bits.ties >> lane & 1) != 0;
      const LaneSpin spin{state_.cents[lane],
                          state_.mark[lane],
                          state_.level[lane],
                          state_.mark_won_at[lane],
                          win,
                          tie};
      RunStream next;
      switch (settle_plain(lane, spin, next)) {
        case Settled::kPlays:
          break;
        case Settled::kStarted:
          for (std::size_t word = 0; word < 4; ++word) state_.stream[word][lane] = next[word];
          fresh(lane);
          break;
        case Settled::kFresh:
          rest(lane);
          break;
        case Settled::kUnsettled: {
          Lane run = take(lane);
          live_[lane] = settle(run, win, tie);
          put(lane, run);
          if (!live_[lane]) rest(lane);
          break;
        }
      }
    }
  }

  // What the test before the next spin makes of a lane.
  enum class Test {
    kPlays,     // the run plays its next spin
    kReached,   // the run ended at or above its target
    kMissed,    // the run ended below it
    kUnsettled  // the test needs the one-run loop's own settling
  };

  // The test before the next spin after a spin off the mark's cent, for
  // the lane's quantities as LaneState keeps them; a test that needs no
  // spin drawn, else kUnsettled. Sets won_at, how the balance was reached.
  // Decided in cents, as plays_at and ends_at_target decide it, except on
  // the target's cent, where a won spin's double is compared with the
  // target once for each level (t_.reaches_on_target).
  Test test_plain(long long cents, long long mark, long long level, long long mark_won_at, bool win,
                  std::size_t& won_at) const {
    const auto at = static_cast<std::size_t>(level + 1);
    if (!t_.fresh_runs_play || (at == t_.last && !ladder_.rungs_end_runs()))
      return Test::kUnsettled;
    // The level that won: kept, or the one that raised the mark.
    won_at = !win ? 0 : cents == mark ? static_cast<std::size_t>(mark_won_at + 1) : at;
    const long long threshold = t_.up_to[static_cast<std::size_t>(level)];
    if (cents != t_.target && cents != threshold) [[likely]] {
      return cents > t_.target ? Test::kReached : cents < threshold ? Test::kMissed : Test::kPlays;
    }
    if (cents == threshold || won_at == 0) return Test::kUnsettled;
    const bool reached = t_.reaches_on_target[won_at];
    return reached ? Test::kReached : cents < threshold ? Test::kMissed : Test::kPlays;
  }

  // The stream of the next run to play; false when none is left. Worked
  // out several at a time, the streams cost less than one at each start.
  bool next_run(RunStream& stream) {
    if (next_ == end_) return false;
    if (next_ == ahead_first_ + ahead_count_) {
      ahead_first_ = next_;
      ahead_count_ = std::min(kAhead, end_ - next_);
      for (int run = 0; run < ahead_count_; ++run) {
        ahead_[static_cast<std::size_t>(run)] = streams_(next_ + run);
      }
    }
    stream = ahead_[static_cast<std::size_t>(next_++ - ahead_first_)];
    return true;
  }

  // A lane's quantities after its spin, as LaneState keeps them.
  struct LaneSpin {
    long long cents;
    long long mark;
    long long level;
    long long mark_won_at;
    bool win;
    bool tie;  // on the mark's cent
  };

  // What settling a lane's spin without drawing leaves to do.
  enum class Settled {
    kPlays,     // the run plays its next spin (won_at_ says how its balance was reached)
    kStarted,   // the run ended: the next one starts in the lane, on the stream given
    kFresh,     // no run is left for the lane: it goes on with a fresh one of its own
    kUnsettled  // the spin needs the one-run loop's own settling: settle(Lane&, ...)
  };

  // Settles a lane's spin as far as that needs no spin drawn, the same
  // after a step in plain code and with AVX2: a lane without a run, a run
  // that plays on, or one that ends (counted here) and the next one's
  // stream in `next`. A spin on the mark's cent is left unsettled.
  Settled settle_plain(std::size_t lane, const LaneSpin& spin, RunStream& next) {
    if (!live_[lane]) return Settled::kFresh;
    if (spin.tie) return Settled::kUnsettled;
    std::size_t won_at = 0;
    const Test test =
        test_plain(spin.cents, spin.mark, spin.level, spin.mark_won_at, spin.win, won_at);
    if (test == Test::kUnsettled) return Settled::kUnsettled;
    if (test == Test::kPlays) {
      won_at_[lane] = won_at;
      return Settled::kPlays;
    }
    successes_ += test == Test::kReached ? 1 : 0;
    if (next_run(next)) return Settled::kStarted;
    live_[lane] = false;
    return Settled::kFresh;
  }

  // Settles the spin the lane just played as the one-run loop settles it,
  // then makes the test before the next spin; a run that ends is counted
  // and the next one started in its lane; false when none is left. The
  // step left the lane as play_sure_spins leaves it, except on the mark's
  // cent (`tie`), where the level was raised after a loss and kept after a
  // win, the mark kept.
  bool settle(Lane& run, bool win, bool tie) {
    CentsState& state = run.state;
    if (tie) {
      state.level -= win ? 0 : 1;
      state.won_at = win ? state.level : 0;
      settle_on_mark(state, win, ladder_);
    } else if (win) {
      state.won_at = state.cents == state.mark ? state.mark_won_at : state.level;
    } else {
      state.won_at = 0;
    }
    std::optional<bool> answer;
    {
      StreamSpins spins(run.stream);
      answer = answer_before_spin(spins, ladder_, state);
    }
    if (answer) {
      successes_ += *answer ? 1 : 0;
      return start(run);
    }
    return true;
  }

  // Starts the next run that plays a spin, counting those that end before
  // it; false when none is left.
  bool start(Lane& run) {
    while (next_run(run.stream)) {
      run.state = {ladder_.start_cents(), ladder_.start_cents(), 1, 0, 0};
      std::optional<bool> answer;
      {
        StreamSpins spins(run.stream);
        answer = answer_before_spin(spins, ladder_, run.state);
      }
      if (!answer) return true;
      successes_ += *answer ? 1 : 0;
    }
    return false;
  }

  // Plays the run left in a lane, if any, to its end alone: lanes without
  // runs would only slow it down.
  int finish() {
    for (std::size_t lane = 0; lane < kLanes; ++lane) {
      if (!live_[lane]) continue;
      Lane run = take(lane);
      StreamSpins spins(run.stream);
      if (play_whole_cents_from(spins, ladder_, run.state)) ++successes_;
    }
    return successes_;
  }

  const Tables& t_;
  StakeLadder& ladder_;
  const Streams& streams_;
  int next_;
  int end_;
  int successes_ = 0;
  static constexpr int kAhead = 16;
  std::array<RunStream, kAhead> ahead_;  // of runs ahead_first_ on
  int ahead_first_;
  int ahead_count_ = 0;
  LaneState state_{};
  std::array<std::size_t, kLanes> won_at_{};
  std::array<bool, kLanes> live_{};
};

#ifdef ORVANTA_AVX2_LANES

namespace wide {

ORVANTA_AVX2 inline __m256i load(const void* from) {
  return _mm256_load_si256(static_cast<const __m256i*>(from));
}

ORVANTA_AVX2 inline void store(void* to, __m256i value) {
  _mm256_store_si256(static_cast<__m256i*>(to), value);
}

ORVANTA_AVX2 inline unsigned lanes_of(__m256i mask) {
  return static_cast<unsigned>(_mm256_movemask_pd(_mm256_castsi256_pd(mask)));
}

// Each lane's word of if_set where its mask is set (all ones), else of
// if_clear.
ORVANTA_AVX2 inline __m256i select(__m256i if_clear, __m256i if_set, __m256i mask) {
  return _mm256_castpd_si256(_mm256_blendv_pd(
      _mm256_castsi256_pd(if_clear), _mm256_castsi256_pd(if_set), _mm256_castsi256_pd(mask)));
}

// Each lane's word of an eight-word table at the lane's level (below 8).
ORVANTA_AVX2 inline __m256i read_register(__m256i table, __m256i level, __m256i low_words) {
  return _mm256_and_si256(_mm256_permutevar8x32_epi32(table, level), low_words);
}

// All ones in the lanes whose bits are set in `lanes`, given each lane's
// bit.
ORVANTA_AVX2 inline __m256i lanes_in(unsigned lanes, __m256i lane_bits) {
  return _mm256_cmpeq_epi64(_mm256_and_si256(_mm256_set1_epi64x(lanes), lane_bits), lane_bits);
}

// Each lane's entry of a table in memory at the lane's level.
ORVANTA_AVX2 inline __m256i read_memory(const long long* table, __m256i level) {
  return _mm256_i64gather_epi64(table, level, 8);
}

// One step of xoshiro256++ in every lane: returns each lane's word.
ORVANTA_AVX2 inline __m256i next_words(Words& s) {
  const __m256i sum = _mm256_add_epi64(s.s0, s.s3);
  const __m256i x = _mm256_add_epi64(
      _mm256_or_si256(_mm256_slli_epi64(sum, 23), _mm256_srli_epi64(sum, 41)), s.s0);
  const __m256i t = _mm256_slli_epi64(s.s1, 17);
  const __m256i n2 = _mm256_xor_si256(s.s2, s.s0);
  const __m256i n3 = _mm256_xor_si256(s.s3, s.s1);
  s.s1 = _mm256_xor_si256(s.s1, n2);
  s.s0 = _mm256_xor_si256(s.s0, n3);
  s.s2 = _mm256_xor_si256(n2, t);
  s.s3 = _mm256_or_si256(_mm256_slli_epi64(n3, 45), _mm256_srli_epi64(n3, 19));
  return x;
}

ORVANTA_AVX2 inline Lanes load_lanes(const LaneState& state) {
  return {
      {load(state.stream[0]), load(state.stream[1]), load(state.stream[2]), load(state.stream[3])},
      load(state.cents),
      load(state.mark),
      load(state.level),
      load(state.mark_won_at)};
}

ORVANTA_AVX2 inline void store_lanes(LaneState& state, const Lanes& lanes) {
  store(state.stream[0], lanes.streams.s0);
  store(state.stream[1], lanes.streams.s1);
  store(state.stream[2], lanes.streams.s2);
  store(state.stream[3], lanes.streams.s3);
  store(state.cents, lanes.cents);
  store(state.mark, lanes.mark);
  store(state.level, lanes.level);
  store(state.mark_won_at, lanes.mark_won_at);
}

}  // namespace wide

// step_each, four lanes to an instruction, until a spin that some lane
// needs the one-run loop's own settling for, or until fewer than two lanes
// are left with runs: the same draws (xoshiro256++ and Lemire's bounded
// draw, its high word worked out from 32-bit products), the same additions
// and comparisons, the same settling of the other spins that are not sure
// in cents (settle_wide). A draw that Lemire's method may reject is drawn
// by step_each, for every lane. Returns with the lanes' state stored.
template <class Streams>
ORVANTA_AVX2 StepBits LanePlay<Streams>::step_wide() {
  using namespace wide;
  const __m256i pockets = _mm256_set1_epi64x(kPockets);
  constexpr std::uint64_t kSign = 1ULL << 63;
  const __m256i win_from = _mm256_set1_epi64x(
      static_cast<long long>(kSign - (std::uint64_t{kFirstWinningPocket} << 32)));
  const __m256i win_below =
      _mm256_set1_epi64x(static_cast<long long>(kSign + (std::uint64_t{kWinningPockets} << 32)));
  const __m256i one = _mm256_set1_epi64x(1);
  const __m256i low_words = _mm256_set1_epi64x(0xffffffff);
  const __m256i target = _mm256_set1_epi64x(t_.target);
  const __m256i top_register_level =
      _mm256_set1_epi64x(static_cast<long long>(t_.register_levels) - 1);
  const __m256i stakes = load(t_.register_stake);
  const __m256i credits = load(t_.register_credit);
  const __m256i ups_to = load(t_.register_up_to);
  Lanes at = load_lanes(state_);
  bool in_memory = lanes_of(_mm256_cmpgt_epi64(at.level, top_register_level)) != 0;
  for (;;) {
    Words next = at.streams;
    const __m256i x = next_words(next);
    // x * 37 = high * 2^64 + low, from the two 32-bit halves of x.
    const __m256i low_part = _mm256_mul_epu32(x, pockets);
    const __m256i middle = _mm256_add_epi64(_mm256_mul_epu32(_mm256_srli_epi64(x, 32), pockets),
                                            _mm256_srli_epi64(low_part, 32));
    // Lemire's draw rejects a low word below 2^64 mod 37 = 12, which
    // needs the low word's upper half (middle's lower half) to be zero.
    if (!_mm256_testz_si256(_mm256_cmpeq_epi32(middle, _mm256_setzero_si256()), low_words))
        [[unlikely]] {
      store_lanes(state_, at);
      return step_each();
    }
    at.streams = next;
    // The pocket, middle's upper half, wins: middle - the first winning
    // pocket * 2^32 lies below the winning pockets * 2^32 unsigned,
    // compared signed with the sign bit turned.
    const __m256i win = _mm256_cmpgt_epi64(win_below, _mm256_add_epi64(middle, win_from));
    __m256i stake;
    __m256i credit;
    if (!in_memory) [[likely]] {
      stake = read_register(stakes, at.level, low_words);
      credit = read_register(credits, at.level, _mm256_and_si256(win, low_words));
    } else {
      stake = read_memory(t_.stake.data(), at.level);
      credit = _mm256_and_si256(read_memory(t_.credit.data(), at.level), win);
    }
    const __m256i cents = _mm256_add_epi64(_mm256_sub_epi64(at.cents, stake), credit);
    const __m256i tie = _mm256_cmpeq_epi64(cents, at.mark);
    const __m256i raise = _mm256_cmpgt_epi64(cents, at.mark);
    at.mark = select(at.mark, cents, raise);
    at.mark_won_at = select(at.mark_won_at, at.level, raise);
    at.level = _mm256_andnot_si256(raise, _mm256_add_epi64(_mm256_add_epi64(at.level, one), win));
    at.cents = cents;
    in_memory = lanes_of(_mm256_cmpgt_epi64(at.level, top_register_level)) != 0;
    const __m256i up_to = in_memory ? read_memory(t_.up_to.data(), at.level)
                                    : read_register(ups_to, at.level, low_words);
    const __m256i sure = _mm256_andnot_si256(
        tie, _mm256_and_si256(_mm256_cmpgt_epi64(cents, up_to), _mm256_cmpgt_epi64(target, cents)));
    const unsigned unsure = lanes_of(sure) ^ 0xf;
    if (unsure == 0) [[likely]]
      continue;
    const unsigned wins = lanes_of(win);
    const unsigned ties = lanes_of(tie);
    const unsigned unsettled = settle_wide(unsure, wins, ties, at);
    in_memory = lanes_of(_mm256_cmpgt_epi64(at.level, top_register_level)) != 0;
    if (unsettled != 0 || live_lanes() < 2) {
      store_lanes(state_, at);
      return {unsettled, wins, ties};
    }
  }
}

// settle for the spins of an AVX2 step that are not sure in cents, in the
// registers: a run that ends is counted and the next one started in its
// lane. Returns the lanes whose spins need the one-run loop's own settling,
// left as the step left them.
template <class Streams>
ORVANTA_AVX2 unsigned LanePlay<Streams>::settle_wide(unsigned unsure, unsigned wins, unsigned ties,
                                                     wide::Lanes& lanes) {
  using namespace wide;
  const __m256i lane_bits = _mm256_setr_epi64x(1, 2, 4, 8);
  alignas(32) LaneState at;
  store(at.cents, lanes.cents);
  store(at.mark, lanes.mark);
  store(at.level, lanes.level);
  store(at.mark_won_at, lanes.mark_won_at);
  won_at_.fill(0);
  unsigned fresh_lanes = 0;
  unsigned unsettled = 0;
  for (unsigned left = unsure; left != 0; left &= left - 1) {
    const auto lane = static_cast<std::size_t>(std::countr_zero(left));
    const unsigned bit = 1U << lane;
    const LaneSpin spin{at.cents[lane],       at.mark[lane],     at.level[lane],
                        at.mark_won_at[lane], (wins & bit) != 0, (ties & bit) != 0};
    RunStream next;
    const Settled settled = settle_plain(lane, spin, next);
    if (settled == Settled::kUnsettled) {
      unsettled |= bit;
    } else if (settled != Settled::kPlays) {
      fresh_lanes |= bit;
    }
    if (settled == Settled::kStarted) {
      const __m256i in_lane = lanes_in(bit, lane_bits);
      Words& s = lanes.streams;
      s.s0 = select(s.s0, _mm256_set1_epi64x(static_cast<long long>(next[0])), in_lane);
      s.s1 = select(s.s1, _mm256_set1_epi64x(static_cast<long long>(next[1])), in_lane);
      s.s2 = select(s.s2, _mm256_set1_epi64x(static_cast<long long>(next[2])), in_lane);
      s.s3 = select(s.s3, _mm256_set1_epi64x(static_cast<long long>(next[3])), in_lane);
    }
  }
  if (fresh_lanes != 0) {
    const __m256i in_lanes = lanes_in(fresh_lanes, lane_bits);
    const __m256i start = _mm256_set1_epi64x(t_.start);
    lanes.cents = select(lanes.cents, start, in_lanes);
    lanes.mark = select(lanes.mark, start, in_lanes);
    lanes.level = _mm256_andnot_si256(in_lanes, lanes.level);
    lanes.mark_won_at = _mm256_or_si256(lanes.mark_won_at, in_lanes);  // -1: not won
  }
  return unsettled;
}

#endif

}  // namespace

bool avx2_lanes_available() {
#ifdef ORVANTA_AVX2_LANES
  return __builtin_cpu_supports("avx2");
#else
  return false;
#endif
}

namespace {

template <class Streams>
int count_with(const LaneLadder& lanes, const Streams& streams, int first, int count,
               LaneStep step) {
  const LaneLadder::Tables& tables = lanes.tables();
  if (tables.shared()) {
    return LanePlay<Streams>(tables, tables.ladder, streams, first, count).play(step);
  }
  StakeLadder own = tables.ladder;
  return LanePlay<Streams>(tables, own, streams, first, count).play(step);
}

// The streams of an estimate's seeded wheels.
struct SeededStreams {
  std::uint64_t seed;
  std::uint64_t estimate;
  RunStream operator()(int run) const {
    return wheel::Xoshiro256pp(wheel::stream_seed(seed, estimate, static_cast<std::uint64_t>(run)))
        .state();
  }
};

}  // namespace

int count_in_lanes(const LaneLadder& ladder, const StreamOfRun& stream_of, int first, int count,
                   LaneStep step) {
  return count_with(ladder, stream_of, first, count, step);
}

int count_in_lanes(const LaneLadder& ladder, std::uint64_t seed, std::uint64_t estimate, int first,
                   int count, LaneStep step) {
  return count_with(ladder, SeededStreams{seed, estimate}, first, count, step);
}

}  // namespace orvanta::parallel
