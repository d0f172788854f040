#include "strategy/estimation/state_count_floor.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numeric>
#include <vector>

#include "strategy/rules/money.h"

namespace orvanta {

namespace {

// Below this magnitude a double's unit in the last place is at most 2^-13,
// so a balance of the run, rounded to a cent by every debit and then
// credited, lies within a few thousandths of a cent of its whole cents:
// every comparison with a cent to spare, and every debit's rounding, goes
// as in whole cents, and balances a cent apart are different doubles.
constexpr double kExactAmount = 1e12;
constexpr double kExactCents = kExactAmount * 100;

// The levels of a series that state_count_floor counts, in whole cents.
struct FloorLevel {
  double stake;   // s_L
  double net;     // n_L: what a won spin at this level gains
  double staked;  // S_L: s_1 + ... + s_L, the deficit after losing levels 1 to L
};

// How many subsets of nets (each larger than all before it together) sum to
// at least `need`. Such sums are all distinct, and taking the largest first
// settles at each step which way every subset goes but one.
double subsets_reaching(const std::vector<FloorLevel>& levels, std::size_t count, double need) {
  std::vector<double> below(count + 1, 0.0);  // below[i]: the sum of the first i nets
  for (std::size_t i = 0; i < count; ++i) below[i + 1] = below[i] + levels[i].net;
  double subsets = 0;
  for (std::size_t i = count; i > 0; --i) {
    if (need <= 0) return subsets + std::ldexp(1.0, static_cast<int>(i));
    if (need > below[i]) return subsets;
    if (need <= below[i - 1]) {
      subsets += std::ldexp(1.0, static_cast<int>(i - 1));  // with net i, any of the rest
    } else {
      need -= levels[i - 1].net;  // net i is needed
    }
  }
  return subsets + (need <= 0 ? 1 : 0);
}

// The states of one series that state_count_floor counts: the mark itself,
// and at each level L >= 2 the deficits s_1 + ... + s_(L-1) less a distinct
// sum of the nets of levels 2 to L-1 (one win at each level before its
// loss), before and after one win at L, wherever the stake of L may still
// be lost. `levels[j]` is level j + 2; `room` the cents from the mark to the
// loss floor, less one for the hair by which a balance may miss its cent.
double series_floor(const std::vector<FloorLevel>& levels, double mark, double room) {
  double states = 1;
  for (std::size_t j = 0; j < levels.size(); ++j) {
    const FloorLevel& level = levels[j];
    if (level.staked > mark + kExactCents) break;  // balances beyond whole cents
    const double need = level.staked - room;       // of the nets of levels 2 to L-1
    const double arrivals = subsets_reaching(levels, j, need);
    if (arrivals == 0) break;
    states += 2 * arrivals;
  }
  return states;
}

// The count by whole cents, series by series: where every level played
// gains at least a cent on a won spin, the states of a series are, level by
// level, sets of deficits below its mark in whole cents, the same for every
// series with the same room above the loss floor; they are counted as bit
// sets, and so are the marks they lead to. What the count leaves out (so that
// it never passes the true count): a won spin that lands on the mark's cents
// exactly (a state or a new series, by the last bit of the two balances) and
// what follows it, a balance on the target's cents, and whatever lies beyond
// kMostCountedLevels or `budget` words of bit-set work.
// The bits set in x, without a call into the run-time (the builds do not
// assume the processor's own instruction).
constexpr std::uint64_t set_bits(std::uint64_t x) {
  x -= (x >> 1) & 0x5555555555555555;
  x = (x & 0x3333333333333333) + ((x >> 2) & 0x3333333333333333);
  x = (x + (x >> 4)) & 0x0f0f0f0f0f0f0f0f;
  return (x * 0x0101010101010101) >> 56;
}

class CentsCount {
 public:
  // The work at most, in operations on words (some tens of milliseconds).
  static constexpr double kBudget = 4e7;
  static constexpr std::size_t kMostCountedLevels = 63;

  explicit CentsCount(const RunLimits& limits) : limits_(limits), ladder_(limits) {}

  // Series by rising mark, while the states counted stay at most `stop`;
  // `most_series` distinct marks of cents at most. 0 where the count does
  // not apply.
  double count(double stop, double most_series) {
    if (!set_up()) return 0;
    // By level, the marks that a won spin there reaches, by position from
    // the highest down.
    reach_.assign(levels_.size(),
                  std::vector<std::uint64_t>(static_cast<std::size_t>(positions_ / 64 + 1), 0));
    double states = 0;
    double series_counted = 0;
    for (long long j = 0; j < positions_ && series_counted < most_series; ++j) {
      const std::size_t from_top = static_cast<std::size_t>(positions_ - 1 - j);
      std::uint64_t levels = 0;
      for (std::size_t l = 0; l < levels_.size(); ++l) {
        levels |= (reach_[l][from_top / 64] >> (from_top % 64) & 1) << l;
      }
      if (j > 0 && levels == 0) continue;
      const double twins = j == 0 ? 1 : distinct_marks(j, levels);
      const double one = series(j);
      if (spent_ > kBudget) break;
      states += twins * one;
      ++series_counted;
      if (states > stop) break;
    }
    return states;
  }

 private:
  struct Level {
    long long stake;      // in units
    long long net;        // what a won spin gains, in units
    long long threshold;  // the least balance in cents that plays it
    double credit;
    long long credit_cents;
  };

  static double cents_value(long long cents) { return static_cast<double>(cents) / 100.0; }

  bool set_up() {
    if (!limits_.whole_cents_exact() || !(limits_.max_loss < HUGE_VAL)) return false;
    start_ = std::llround(limits_.initial_balance * 100);
    target_ = std::llround((limits_.initial_balance + limits_.goal) * 100);
    // A start on or above the target's cents has no mark below it to count.
    if (start_ >= target_) return false;
    // A balance of zero cents may be two states, -0 and +0 (round2 keeps
    // the sign of an amount that rounds to zero): it is counted once.
    long long unit = 0;
    std::vector<Level> levels;
    for (std::size_t level = 1; level <= std::min(kMostCountedLevels, kLevelsInRange); ++level) {
      const StakeLadder::Step& step = ladder_.at(level);
      if (!std::isfinite(step.threshold)) break;
      const long long stake = step.stake_cents;
      const long long net = step.credit_cents - step.stake_cents;
      if (stake < 1 || net < 1 || cents_value(stake) != step.stake) break;
      long long threshold = std::llround(step.threshold * 100);
      while (cents_value(threshold - 1) >= step.threshold) --threshold;
      while (cents_value(threshold) < step.threshold) ++threshold;
      if (threshold >= target_) break;
      levels.push_back({stake, net, threshold, step.credit, step.credit_cents});
      unit = std::gcd(unit, std::gcd(stake, net));
    }
    if (levels.empty() || start_ < levels[0].threshold) return false;
    unit_ = unit;
    for (Level& level : levels) {
      level.stake /= unit;
      level.net /= unit;
    }
    levels_ = std::move(levels);
    // Marks at start + j units, below the target; the balances of a series
    // at j lie at deficits d below it, at index top - j + d of the tables
    // by position, top the highest mark.
    positions_ = (target_ - 1 - start_) / unit_ + 1;
    const long long top_cents = start_ + (positions_ - 1) * unit_;
    mismatch_.resize(levels_.size());
    // A state of level l lies at most the stakes of the levels before it
    // below its mark, and plays there.
    long long deepest = 0;  // in units
    for (std::size_t l = 1; l < levels_.size(); ++l) {
      deepest += levels_[l - 1].stake;
      const long long span =
          std::min((top_cents - levels_[l].threshold) / unit_, positions_ - 1 + deepest) + 1;
      if (span <= 0) continue;
      spent_ += 8.0 * static_cast<double>(span);
      if (spent_ > kBudget) return false;
      std::vector<std::uint64_t>& bits = mismatch_[l];
      bits.assign(static_cast<std::size_t>(span / 64 + 2), 0);
      for (long long q = 0; q < span; ++q) {
        const long long cents = top_cents - q * unit_;
        if (won_bits(l, cents) != cents_value(cents)) {
          bits[static_cast<std::size_t>(q / 64)] |= std::uint64_t{1} << (q % 64);
        }
      }
    }
    return true;
  }

  // The balance that a won spin at level index l leaves at `cents`: the
  // balance before it less the stake, rounded, plus the unrounded credit.
  double won_bits(std::size_t l, long long cents) const {
    return cents_value(cents - levels_[l].credit_cents) + levels_[l].credit;
  }

  // How many series start at the mark at position j: one for each distinct
  // balance that the won spins reaching its cents leave there.
  double distinct_marks(long long j, std::uint64_t levels) const {
    const long long cents = start_ + j * unit_;
    double seen[kMostCountedLevels];
    std::size_t count = 0;
    for (; levels != 0; levels &= levels - 1) {
      const double mark = won_bits(static_cast<std::size_t>(std::countr_zero(levels)), cents);
      if (std::find(seen, seen + count, mark) == seen + count) seen[count++] = mark;
    }
    return static_cast<double>(count);
  }

  // The states counted of the series at position j; the marks it leads to
  // join reach_, by the level of the won spin.
  double series(long long j) {
    const long long mark = start_ + j * unit_;
    // The mark at j + net - d, for a deficit d, lies d above the mark at
    // j + net, counted from the highest down.
    const auto exits = [&](std::size_t l, std::uint64_t deficits, long long first) {
      or_at(reach_[l], positions_ - 1 - j - levels_[l].net + first, deficits);
    };
    exits(0, 1, 0);
    double states = 1;
    previous_.assign(1, 1);  // level 1: the mark itself, deficit 0
    long long previous_width = 1;
    for (std::size_t l = 1; l < levels_.size(); ++l) {
      const Level& level = levels_[l];
      if (mark < level.threshold) break;
      const long long room = (mark - level.threshold) / unit_;
      const long long shift = levels_[l - 1].stake;
      const long long width = std::min(room + 1, previous_width + shift);
      if (width <= shift) break;
      const std::size_t words = static_cast<std::size_t>((width + 63) / 64);
      arrivals_.assign(words, 0);
      shift_up(previous_, shift, arrivals_);
      trim(arrivals_, width);
      reached_ = arrivals_;
      for (long long step = level.net; step < width; step *= 2) or_shifted_down(reached_, step);
      reached_[0] &= ~std::uint64_t{1};
      won_ = reached_;
      shift_down(won_, level.net);
      const std::size_t offset = static_cast<std::size_t>(positions_ - 1 - j);
      const std::vector<std::uint64_t>& mismatch = mismatch_[l];
      std::uint64_t count = 0;
      for (std::size_t w = 0; w < words; ++w) {
        count += set_bits(reached_[w]);
        const std::uint64_t both = arrivals_[w] & won_[w];
        if (both != 0) {
          count += set_bits(both & window(mismatch, offset + 64 * w));
        }
      }
      spent_ += 8.0 * static_cast<double>(words);
      states += static_cast<double>(count);
      // A won spin from a deficit below the net passes the mark.
      const long long below = std::min(level.net, width);
      for (std::size_t w = 0; 64 * static_cast<long long>(w) < below; ++w) {
        std::uint64_t bits = reached_[w];
        const long long left = below - 64 * static_cast<long long>(w);
        if (left < 64) bits &= (std::uint64_t{1} << left) - 1;
        if (bits != 0) exits(l, bits, 64 * static_cast<long long>(w));
        spent_ += 2;
      }
      std::swap(previous_, reached_);
      previous_width = width;
      if (count == 0) break;
    }
    return states;
  }

  // bits |= value << at, within bits' words; the bits of value that fall
  // below bit 0 are dropped.
  static void or_at(std::vector<std::uint64_t>& bits, long long at, std::uint64_t value) {
    if (at < 0) {
      if (at <= -64) return;
      value >>= -at;
      at = 0;
    }
    const std::size_t word = static_cast<std::size_t>(at / 64);
    const unsigned offset = static_cast<unsigned>(at % 64);
    if (word < bits.size()) bits[word] |= value << offset;
    if (offset != 0 && word + 1 < bits.size()) bits[word + 1] |= value >> (64 - offset);
  }

  static std::uint64_t window(const std::vector<std::uint64_t>& bits, std::size_t bit) {
    const std::size_t word = bit / 64;
    const unsigned offset = bit % 64;
    if (word >= bits.size()) return 0;
    std::uint64_t low = bits[word] >> offset;
    if (offset != 0 && word + 1 < bits.size()) low |= bits[word + 1] << (64 - offset);
    return low;
  }

  // to = from << by (higher deficits), within to's words.
  static void shift_up(const std::vector<std::uint64_t>& from, long long by,
                       std::vector<std::uint64_t>& to) {
    const std::size_t words = static_cast<std::size_t>(by / 64);
    const unsigned bits = static_cast<unsigned>(by % 64);
    for (std::size_t w = words; w < to.size(); ++w) {
      const std::size_t source = w - words;
      std::uint64_t value = source < from.size() ? from[source] << bits : 0;
      if (bits != 0 && source >= 1 && source - 1 < from.size())
        value |= from[source - 1] >> (64 - bits);
      to[w] = value;
    }
  }

  // bits |= bits >> by (lower deficits), in place from the lowest word up.
  static void or_shifted_down(std::vector<std::uint64_t>& bits, long long by) {
    const std::size_t words = static_cast<std::size_t>(by / 64);
    const unsigned offset = static_cast<unsigned>(by % 64);
    const std::size_t size = bits.size();
    if (words >= size) return;
    std::uint64_t* data = bits.data();
    if (offset == 0) {
      for (std::size_t w = 0; w + words < size; ++w) data[w] |= data[w + words];
      return;
    }
    for (std::size_t w = 0; w + words + 1 < size; ++w) {
      data[w] |= (data[w + words] >> offset) | (data[w + words + 1] << (64 - offset));
    }
    data[size - 1 - words] |= data[size - 1] >> offset;
  }

  // bits >>= by (lower deficits).
  static void shift_down(std::vector<std::uint64_t>& bits, long long by) {
    const std::size_t words = static_cast<std::size_t>(by / 64);
    const unsigned offset = static_cast<unsigned>(by % 64);
    const std::size_t size = bits.size();
    if (words >= size) {
      std::fill(bits.begin(), bits.end(), 0);
      return;
    }
    std::uint64_t* data = bits.data();
    if (offset == 0) {
      for (std::size_t w = 0; w + words < size; ++w) data[w] = data[w + words];
    } else {
      for (std::size_t w = 0; w + words + 1 < size; ++w) {
        data[w] = (data[w + words] >> offset) | (data[w + words + 1] << (64 - offset));
      }
      data[size - 1 - words] = data[size - 1] >> offset;
    }
    std::fill(bits.begin() + static_cast<std::ptrdiff_t>(size - words), bits.end(), 0);
  }

  static void trim(std::vector<std::uint64_t>& bits, long long width) {
    const unsigned last = static_cast<unsigned>(width % 64);
    if (last != 0) bits.back() &= (std::uint64_t{1} << last) - 1;
  }

  RunLimits limits_;
  StakeLadder ladder_;
  long long start_ = 0;
  long long target_ = 0;
  long long unit_ = 1;
  long long positions_ = 0;
  std::vector<Level> levels_;
  std::vector<std::vector<std::uint64_t>> mismatch_;  // by level index, by position
  std::vector<std::vector<std::uint64_t>> reach_;     // by level index
  std::vector<std::uint64_t> previous_;
  std::vector<std::uint64_t> arrivals_;
  std::vector<std::uint64_t> reached_;
  std::vector<std::uint64_t> won_;
  double spent_ = 0;
};

double structural_floor(const RunLimits& limits, double most_series) {
  StakeLadder ladder(limits);
  const double start = limits.initial_balance;
  const double target = start + limits.goal;
  const auto plays = [&](double balance, std::size_t level) {
    return balance >= ladder.at(level).threshold && balance < target;
  };
  if (!plays(start, 1)) return 0;
  if (limits.max_loss == HUGE_VAL) return HUGE_VAL;
  // The run of losses from the start: one state per level. It ends, as the
  // stakes double up to the first one beyond every finite amount. A level on
  // it whose won spin gains climbs, win after win, above the mark; without a
  // reachable goal every new mark does so again.
  double losses = 0;
  bool climbs = false;
  // Past kLevelsInRange no stake can be worked out: the work refuses such a
  // run, and the count stops there.
  for (double balance = start; losses < static_cast<double>(kLevelsInRange) &&
                               plays(balance, static_cast<std::size_t>(losses) + 1);) {
    const StakeLadder::Step& step = ladder.at(static_cast<std::size_t>(++losses));
    climbs = climbs || step.credit > step.stake;
    balance = round2(balance - step.stake);
  }
  if (limits.goal == HUGE_VAL && climbs) return HUGE_VAL;
  if (!(std::fabs(start) < kExactAmount)) return losses;

  // The stakes in cents, as long as each level's structure holds: stakes
  // that do not shrink, a won spin that gains at most its stake and more
  // than all the levels before it together, and a deficit that one win at
  // every level cannot turn into a gain.
  const auto cents = [](double amount) { return std::round(amount * 100); };
  const StakeLadder::Step& first = ladder.at(1);
  const double first_net = cents(first.credit) - cents(first.stake);
  std::vector<FloorLevel> levels;
  double staked = cents(first.stake);
  double nets = 0;
  for (std::size_t level = 2;; ++level) {
    const StakeLadder::Step& step = ladder.at(level);
    const double stake = cents(step.stake);
    const double net = cents(step.credit) - stake;
    const double previous = levels.empty() ? cents(first.stake) : levels.back().stake;
    if (!(stake <= kExactCents) || stake < previous || net < 0 || net > stake || net <= nets ||
        staked - (nets + net) < 0) {
      break;
    }
    staked += stake;
    nets += net;
    levels.push_back({stake, net, staked});
  }

  // Series k starts at the mark that k won first spins reach, while it is
  // below the target; its room grows with it, and so does its count, so a
  // block of series counts at least as often as its first one.
  const double mark = cents(start);
  const double room = std::fmin(cents(std::fmin(limits.max_loss, kExactAmount)), 2 * kExactCents);
  const double target_cents = std::fmin(cents(std::fmin(target, kExactAmount)), kExactCents);
  double series = 1;
  if (first_net > 0) series = std::fmax(1, std::ceil((target_cents - 1 - mark) / first_net));
  series = std::fmin(series, most_series);
  double states = 0;
  for (double k = 0; k < series;) {
    const double block = std::fmin(series - k, std::fmax(1, std::floor(k / 16)));
    states += block * series_floor(levels, mark + k * first_net, room + k * first_net - 1);
    k += block;
  }
  return std::fmax(states, losses);
}

}  // namespace

double state_count_floor_of_series(const RunLimits& limits, double most_series) {
  const double floor = structural_floor(limits, most_series);
  // 0: the run plays no spin.
  if (floor == 0 || !(floor < HUGE_VAL)) return floor;
  return std::fmax(floor, CentsCount(limits).count(HUGE_VAL, most_series));
}

double state_count_floor(const RunLimits& limits) {
  return state_count_floor_of_series(limits, HUGE_VAL);
}

}  // namespace orvanta
