#include "strategy/estimation/state_count_floor.h"

#include <cmath>
#include <cstddef>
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

}  // namespace

double state_count_floor_of_series(const RunLimits& limits, double most_series) {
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

double state_count_floor(const RunLimits& limits) {
  return state_count_floor_of_series(limits, HUGE_VAL);
}

}  // namespace orvanta
