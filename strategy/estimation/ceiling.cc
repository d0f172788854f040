#include "strategy/estimation/ceiling.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

#if defined(__x86_64__) || defined(_M_X64)
#include <emmintrin.h>
#endif

#include "strategy/rules/errors.h"
#include "strategy/rules/money.h"
#include "strategy/rules/ten_street_bet.h"

namespace orvanta {

namespace {

// Stakes are looked at in windows of 2^t of them, each with one bound (the
// largest chance after a won and after a lost round over the window), from
// windows of 2^kTopLevel down to 2^kLeafLevel, whose stakes are worked out
// one by one (the bounds cost more than the stakes: a bound is two reads
// from tables far apart).
constexpr int kTopLevel = 10;
constexpr int kLeafLevel = 7;
constexpr double kSettled = 1e-15;
constexpr double kTie = 1e-12;
// More than the rounding of a bound and of a stake's chance can add up to.
constexpr double kBoundMargin = 1e-14;
constexpr int kMostImprovingSweeps = 1000;
constexpr long long kMostEvaluationSweeps = 1'000'000;
// States of one task of an improving sweep.
constexpr std::int64_t kStatesPerTask = 256;
// The fewest states of an improving sweep that are shared among the
// threads: below, waking them, sweep after sweep, costs more than it saves.
constexpr std::int64_t kStatesToShare = 8 * kStatesPerTask;

// The values V[m * i + r] of one residue r of a modulus m side by side, so
// that the chances after a won round (forward: V[j + m s] for s = 1, 2, ...)
// or after a lost one (reversed: V[j - m s]) of a state j lie one after the
// other in s. Beside them, for every position x and level t from
// kLeafLevel to kTopLevel, the largest of the 2^t deviations from the trend,
// V[index] - slope * index, from x on.
class ResidueRows {
 public:
  ResidueRows(std::int64_t modulus, std::int64_t size, bool reversed)
      : modulus_(modulus), size_(size), reversed_(reversed) {
    last_ = (size - 1) / modulus;
    row_ = last_ + 2;
    total_ = modulus * row_ + (std::int64_t{1} << kTopLevel);
    data_.assign(static_cast<std::size_t>(total_), 0.0);
    for (auto& level : levels_) level.assign(static_cast<std::size_t>(total_), 0.0);
    below_.assign(static_cast<std::size_t>(total_), 0.0);
    above_.assign(static_cast<std::size_t>(total_), 0.0);
  }

  void fill(const std::vector<double>& values, double slope) {
    std::vector<double>& deviation = below_;
    for (std::int64_t r = 0; r < modulus_; ++r) {
      const auto row = static_cast<std::size_t>(r * row_);
      for (std::int64_t i = 0; i < row_; ++i) {
        const std::int64_t k = reversed_ ? last_ - i : i;
        const std::int64_t index = modulus_ * k + r;
        const auto at = row + static_cast<std::size_t>(i);
        if (k >= 0 && index < size_) {
          const double v = values[static_cast<std::size_t>(index)];
          data_[at] = v;
          deviation[at] = v - slope * static_cast<double>(index);
        } else {
          // Never a stake's: a window over it stands for a superset.
          data_[at] = 0.0;
          deviation[at] = -HUGE_VAL;
        }
      }
    }
    for (std::size_t at = static_cast<std::size_t>(modulus_ * row_); at < deviation.size(); ++at) {
      deviation[at] = -HUGE_VAL;
    }
    // Level by level; only those the search reads are kept.
    for (int t = 1; t <= kTopLevel; ++t) {
      const std::vector<double>& below = t - 1 >= kLeafLevel ? level(t - 1) : below_;
      std::vector<double>& level_t = t >= kLeafLevel ? level(t) : above_;
      const std::int64_t half = std::int64_t{1} << (t - 1);
      for (std::int64_t x = 0; x < total_; ++x) {
        const auto i = static_cast<std::size_t>(x);
        level_t[i] = x + half < total_
                         ? std::max(below[i], below[i + static_cast<std::size_t>(half)])
                         : below[i];
      }
      if (t < kLeafLevel) below_.swap(above_);
    }
  }

  // Where stake 0 of state j lies: the value after stake s is at
  // data()[base(j) + s].
  std::int64_t base(std::int64_t j) const {
    const std::int64_t r = j % modulus_;
    const std::int64_t k = j / modulus_;
    return r * row_ + (reversed_ ? last_ - k : k);
  }
  const double* data() const { return data_.data(); }
  // The largest deviation of the 2^t values from position x on.
  double window_max(int t, std::int64_t x) const {
    return levels_[static_cast<std::size_t>(t - kLeafLevel)][static_cast<std::size_t>(x)];
  }

 private:
  std::vector<double>& level(int t) { return levels_[static_cast<std::size_t>(t - kLeafLevel)]; }

  std::int64_t modulus_;
  std::int64_t size_;
  bool reversed_;
  std::int64_t last_ = 0;   // the largest k with modulus * k below size
  std::int64_t row_ = 0;    // values of one residue, with room past the end
  std::int64_t total_ = 0;  // all rows, padded for the widest window
  std::vector<double> data_;
  // Levels kLeafLevel to kTopLevel; below_ and above_ build the others.
  std::vector<double> levels_[kTopLevel - kLeafLevel + 1];
  std::vector<double> below_;
  std::vector<double> above_;
};

// The chance q * w[s] + l * r[s] of each stake s in [from, to], at most
// a few of them: the largest, in the same arithmetic everywhere (two
// products and a sum, never contracted), so the vector path and the plain
// one agree to the last bit.
#if defined(__x86_64__) || defined(_M_X64)
// SSE2 is in every x86-64 processor; _mm_max_pd is exact on numbers.
double chances_max(const double* w, const double* r, double q, double l, std::int64_t from,
                   std::int64_t to, double best) {
  std::int64_t s = from;
  if (to - from + 1 >= 8) {
    const __m128d qv = _mm_set1_pd(q);
    const __m128d lv = _mm_set1_pd(l);
    __m128d most0 = _mm_set1_pd(best);
    __m128d most1 = most0;
    for (; s + 3 <= to; s += 4) {
      const __m128d v0 =
          _mm_add_pd(_mm_mul_pd(qv, _mm_loadu_pd(w + s)), _mm_mul_pd(lv, _mm_loadu_pd(r + s)));
      const __m128d v1 = _mm_add_pd(_mm_mul_pd(qv, _mm_loadu_pd(w + s + 2)),
                                    _mm_mul_pd(lv, _mm_loadu_pd(r + s + 2)));
      most0 = _mm_max_pd(most0, v0);
      most1 = _mm_max_pd(most1, v1);
    }
    const __m128d most = _mm_max_pd(most0, most1);
    best = std::max(_mm_cvtsd_f64(most), _mm_cvtsd_f64(_mm_unpackhi_pd(most, most)));
  }
  for (; s <= to; ++s) best = std::max(best, q * w[s] + l * r[s]);
  return best;
}
#else
double chances_max(const double* w, const double* r, double q, double l, std::int64_t from,
                   std::int64_t to, double best) {
  for (std::int64_t s = from; s <= to; ++s) best = std::max(best, q * w[s] + l * r[s]);
  return best;
}
#endif

struct BetPlan {
  double q;  // chance of a won round
  double l;  // of a lost one
  std::int64_t win;
  std::int64_t loss;
  const ResidueRows* after_won;
  const ResidueRows* after_lost;
};

class Solver {
 public:
  Solver(const CeilingGrid& grid, std::span<const WheelBet> bets, const CeilingOptions& options)
      : target_(grid.target), max_stake_(grid.max_stake), for_each_(options.for_each) {
    std::int64_t most_win = 1;
    for (const WheelBet& bet : bets) {
      if (bet.winning_pockets <= 0 || bet.winning_pockets >= kPockets || bet.win <= 0 ||
          bet.loss <= 0 ||
          bet.winning_pockets * bet.win >= (kPockets - bet.winning_pockets) * bet.loss) {
        throw std::invalid_argument(
            "a bet of the ceiling needs 1 to 36 winning pockets, a win and a loss above zero, "
            "and an edge for the house");
      }
      most_win = std::max<std::int64_t>(most_win, bet.win);
    }
    size_ = target_ + most_win;
    slope_ = target_ > 0 ? 1.0 / static_cast<double>(target_) : 0.0;
    for (const WheelBet& bet : bets) {
      auto& won = forward_[bet.win];
      if (!won) won = std::make_unique<ResidueRows>(bet.win, size_, false);
      auto& lost = reversed_[bet.loss];
      if (!lost) lost = std::make_unique<ResidueRows>(bet.loss, size_, true);
      plans_.push_back({static_cast<double>(bet.winning_pockets) / kPockets,
                        static_cast<double>(kPockets - bet.winning_pockets) / kPockets, bet.win,
                        bet.loss, won.get(), lost.get()});
    }
    for (std::int64_t j = 0; j < target_; ++j) {
      for (std::size_t k = 0; k < plans_.size(); ++k) {
        if (candidates(k, j) > 0) {
          playable_.push_back(j);
          break;
        }
      }
    }
  }

  GridCeiling solve() {
    const auto n = static_cast<std::size_t>(size_);
    std::vector<double> values(n, 0.0);
    for (std::int64_t j = target_; j < size_; ++j) values[static_cast<std::size_t>(j)] = 1.0;
    Policy policy{std::vector<std::int64_t>(n, 0), std::vector<int>(n, -1)};
    // Bold play on the bet with the most winning pockets.
    std::size_t bold = 0;
    for (std::size_t k = 1; k < plans_.size(); ++k) {
      if (plans_[k].q > plans_[bold].q) bold = k;
    }
    for (const std::int64_t j : playable_) {
      std::size_t k = bold;
      if (candidates(k, j) == 0) {
        for (k = 0; candidates(k, j) == 0; ++k) {
        }
      }
      policy.stake[static_cast<std::size_t>(j)] = candidates(k, j);
      policy.bet[static_cast<std::size_t>(j)] = static_cast<int>(k);
    }
    std::vector<double> improved(n);
    Policy next = policy;
    Policy shown = policy;
    Policy next_shown = policy;
    GridCeiling answer;
    for (int sweep = 1;; ++sweep) {
      follow_policy(policy, values, 0.0, false);
      improve(values, policy, improved, next, next_shown);
      double change = 0;
      bool same = true;
      for (const std::int64_t j : playable_) {
        const auto i = static_cast<std::size_t>(j);
        change = std::max(change, std::abs(improved[i] - values[i]));
        same = same && next_shown.stake[i] == shown.stake[i] && next_shown.bet[i] == shown.bet[i];
        values[i] = improved[i];
      }
      std::swap(policy, next);
      std::swap(shown, next_shown);
      if (change <= kSettled && same) {
        answer.improving_sweeps = sweep;
        break;
      }
      if (sweep == kMostImprovingSweeps) {
        throw std::runtime_error("the ceiling did not settle within " +
                                 std::to_string(kMostImprovingSweeps) + " improving sweeps");
      }
    }
    const auto states = static_cast<std::ptrdiff_t>(target_ + 1);
    answer.chance.assign(values.begin(), values.begin() + states);
    answer.stake.assign(shown.stake.begin(), shown.stake.begin() + states);
    answer.bet.assign(shown.bet.begin(), shown.bet.begin() + states);
    std::vector<double> rounds(n, 0.0);
    follow_policy(shown, rounds, 1.0, true);
    std::vector<double> final_state(n);
    for (std::size_t i = 0; i < n; ++i) final_state[i] = static_cast<double>(i);
    follow_policy(shown, final_state, 0.0, true);
    answer.rounds.assign(rounds.begin(), rounds.begin() + states);
    answer.final_state.assign(final_state.begin(), final_state.begin() + states);
    return answer;
  }

 private:
  struct Policy {
    std::vector<std::int64_t> stake;
    std::vector<int> bet;
  };

  // The stakes allowed at state j on bet k, 1 to this: covered above the
  // floor, within the limit, and no more than one won round needs.
  std::int64_t candidates(std::size_t k, std::int64_t j) const {
    const BetPlan& plan = plans_[k];
    std::int64_t most = std::min(j / plan.loss, (target_ - j + plan.win - 1) / plan.win);
    if (max_stake_ >= 0) most = std::min(most, max_stake_);
    return std::max<std::int64_t>(most, 0);
  }

  // Gauss-Seidel sweeps of x[j] = add + q x[j + win s] + l x[j - loss s]
  // over the playable states under `policy`, alternating in direction,
  // until a sweep changes nothing by more than kSettled (relative to the
  // value's size with `relative`).
  void follow_policy(const Policy& policy, std::vector<double>& x, double add,
                     bool relative) const {
    const auto step = [&](std::int64_t j, double& change) {
      const auto i = static_cast<std::size_t>(j);
      const BetPlan& plan = plans_[static_cast<std::size_t>(policy.bet[i])];
      const std::int64_t s = policy.stake[i];
      const double v = add + (plan.q * x[static_cast<std::size_t>(j + plan.win * s)] +
                              plan.l * x[static_cast<std::size_t>(j - plan.loss * s)]);
      const double moved = std::abs(v - x[i]);
      change = std::max(change, relative ? moved / std::max(1.0, std::abs(v)) : moved);
      x[i] = v;
    };
    for (long long sweep = 0; sweep < kMostEvaluationSweeps; ++sweep) {
      double change = 0;
      if (sweep % 2 == 0) {
        for (auto it = playable_.rbegin(); it != playable_.rend(); ++it) step(*it, change);
      } else {
        for (const std::int64_t j : playable_) step(j, change);
      }
      if (change <= kSettled) {
        return;
      }
    }
    throw std::runtime_error("the ceiling's policy did not settle within " +
                             std::to_string(kMostEvaluationSweeps) + " sweeps");
  }

  void improve(const std::vector<double>& values, const Policy& policy,
               std::vector<double>& improved, Policy& next, Policy& next_shown) {
    // The rows of each modulus are filled on their own, side by side.
    std::vector<ResidueRows*> all_rows;
    for (auto& rows : forward_) all_rows.push_back(rows.second.get());
    for (auto& rows : reversed_) all_rows.push_back(rows.second.get());
    const auto count = static_cast<std::int64_t>(playable_.size());
    const bool shared = for_each_ && count >= kStatesToShare;
    const auto fill = [&](std::size_t k) { all_rows[k]->fill(values, slope_); };
    if (shared) {
      for_each_(all_rows.size(), fill);
    } else {
      for (std::size_t k = 0; k < all_rows.size(); ++k) fill(k);
    }
    const auto tasks = static_cast<std::size_t>((count + kStatesPerTask - 1) / kStatesPerTask);
    const auto task = [&](std::size_t t) {
      const std::int64_t from = static_cast<std::int64_t>(t) * kStatesPerTask;
      const std::int64_t to = std::min(count, from + kStatesPerTask);
      for (std::int64_t p = from; p < to; ++p) {
        improve_state(playable_[static_cast<std::size_t>(p)], policy, improved, next, next_shown);
      }
    };
    if (shared) {
      for_each_(tasks, task);
    } else {
      for (std::size_t t = 0; t < tasks; ++t) task(t);
    }
  }

  // The best chance at state j given the values in the rows, and the
  // stakes of the two policies.
  void improve_state(std::int64_t j, const Policy& policy, std::vector<double>& improved,
                     Policy& next, Policy& next_shown) const {
    const auto i = static_cast<std::size_t>(j);
    // The current policy's chance first, so that most blocks are skipped.
    double best = -1;
    {
      const auto k = static_cast<std::size_t>(policy.bet[i]);
      const BetPlan& plan = plans_[k];
      const std::int64_t s = policy.stake[i];
      if (s >= 1 && s <= candidates(k, j)) {
        best = plan.q * plan.after_won->data()[plan.after_won->base(j) + s] +
               plan.l * plan.after_lost->data()[plan.after_lost->base(j) + s];
      }
    }
    for (std::size_t k = 0; k < plans_.size(); ++k) {
      best = search(plans_[k], j, candidates(k, j), best, false).chance;
    }
    // The policy that the iteration follows takes the best itself; the one
    // the answer reports, the smallest stake within kTie of it.
    const Choice greedy = smallest_reaching(j, best);
    const Choice shown = smallest_reaching(j, best - kTie);
    improved[i] = best;
    next.stake[i] = greedy.stake;
    next.bet[i] = greedy.bet;
    next_shown.stake[i] = shown.stake;
    next_shown.bet[i] = shown.bet;
  }

  struct Choice {
    std::int64_t stake;
    int bet;
  };

  // The smallest stake whose chance reaches `enough`; between equal
  // stakes the first bet.
  Choice smallest_reaching(std::int64_t j, double enough) const {
    Choice chosen{std::numeric_limits<std::int64_t>::max(), -1};
    for (std::size_t k = 0; k < plans_.size(); ++k) {
      const std::int64_t most = std::min(candidates(k, j), chosen.stake - 1);
      const Found found = search(plans_[k], j, most, enough, true);
      if (found.stake > 0) chosen = {found.stake, static_cast<int>(k)};
    }
    return chosen;
  }

  struct Found {
    double chance;
    std::int64_t stake;
  };

  // Over the stakes 1 to `most` of one bet at state j, windows first and
  // stakes one by one only in windows whose bound can matter: with `first`,
  // the smallest stake whose chance reaches `floor` (0 if none); otherwise
  // the best chance above `floor` (`floor` itself if none).
  Found search(const BetPlan& plan, std::int64_t j, std::int64_t most, double floor,
               bool first) const {
    const std::int64_t won_at = plan.after_won->base(j);
    const std::int64_t lost_at = plan.after_lost->base(j);
    const double* w = plan.after_won->data() + won_at;
    const double* r = plan.after_lost->data() + lost_at;
    double best = floor;
    const auto jd = static_cast<double>(j);
    struct Window {
      std::int64_t from;
      int level;
    };
    Window stack[kTopLevel + 2];
    for (std::int64_t top = 1; top <= most; top += std::int64_t{1} << kTopLevel) {
      int depth = 0;
      stack[depth++] = {top, kTopLevel};
      while (depth > 0) {
        const Window window = stack[--depth];
        // The trend's part falls with the stake (every bet favours the
        // house), so the window's first stake has the largest.
        const double s0 = static_cast<double>(window.from);
        const double bound =
            plan.q * (slope_ * (jd + static_cast<double>(plan.win) * s0) +
                      plan.after_won->window_max(window.level, won_at + window.from)) +
            plan.l * (slope_ * (jd - static_cast<double>(plan.loss) * s0) +
                      plan.after_lost->window_max(window.level, lost_at + window.from)) +
            kBoundMargin;
        if (first ? bound < floor : !(bound > best)) continue;
        const std::int64_t width = std::int64_t{1} << window.level;
        if (window.level <= kLeafLevel) {
          const std::int64_t to = std::min(most, window.from + width - 1);
          if (!first) {
            best = chances_max(w, r, plan.q, plan.l, window.from, to, best);
            continue;
          }
          for (std::int64_t s = window.from; s <= to; ++s) {
            if (plan.q * w[s] + plan.l * r[s] >= floor) return {floor, s};
          }
          continue;
        }
        // The lower half is looked at first.
        const std::int64_t half = width / 2;
        if (window.from + half <= most) stack[depth++] = {window.from + half, window.level - 1};
        stack[depth++] = {window.from, window.level - 1};
      }
    }
    return {best, 0};
  }

  std::int64_t target_;
  std::int64_t max_stake_;
  std::int64_t size_ = 0;
  // The trend taken out of the values for the bounds: the fair game's.
  double slope_ = 0;
  ForEachIndex for_each_;
  std::vector<BetPlan> plans_;
  std::map<std::int64_t, std::unique_ptr<ResidueRows>> forward_;
  std::map<std::int64_t, std::unique_ptr<ResidueRows>> reversed_;
  std::vector<std::int64_t> playable_;
};

void refuse_states(std::uint64_t states, std::uint64_t max_states) {
  if (states <= max_states) return;
  throw TooManyStates("ceiling refused: the run has " + std::to_string(states) +
                      " balance states from its floor to its target, more than the state "
                      "limit of " +
                      std::to_string(max_states) +
                      "; a larger base unit or a smaller goal or loss limit would fit");
}

// Whole cents of an amount that a run rounds with round2.
std::int64_t cents(double amount) { return std::llround(round2(amount) * 100); }

struct Lattice {
  bool goal_met;     // at the start
  bool nothing;      // no stake is covered at the start
  CeilingGrid grid;  // in base units above the floor
  double unit;       // the base unit, rounded
};

Lattice lattice_of(const CeilingAmounts& amounts, bool street_limit, std::uint64_t max_states) {
  refuse_nan("the base unit", amounts.base_unit);
  refuse_nan("the initial balance", amounts.initial_balance);
  refuse_nan("the goal", amounts.goal);
  refuse_nan("the loss limit", amounts.max_loss);
  refuse_nan("the table's limit per street", amounts.max_street);
  if (!(amounts.base_unit > 0) || !std::isfinite(amounts.base_unit) ||
      round2(amounts.base_unit) != amounts.base_unit) {
    throw std::invalid_argument("the ceiling needs a base unit of whole cents above zero, not " +
                                std::to_string(amounts.base_unit));
  }
  if (!std::isfinite(amounts.initial_balance)) {
    throw std::invalid_argument("the ceiling needs a finite initial balance");
  }
  Lattice lattice{false, false, {0, 0, -1}, amounts.base_unit};
  const double goal = round2(amounts.goal);
  if (!(goal > 0)) {
    lattice.goal_met = true;
    return lattice;
  }
  if (goal == HUGE_VAL) {
    throw TooManyStates(
        "ceiling refused: with a goal that is never reached the balance states are unbounded, "
        "more than the state limit of " +
        std::to_string(max_states) + "; a finite goal is needed");
  }
  const double balance_amount = round2(amounts.initial_balance);
  const double loss = round2(amounts.max_loss);
  const double floor_amount = loss == HUGE_VAL ? 0.0 : std::max(0.0, balance_amount - loss);
  // The count in doubles first, so that amounts far past any limit are
  // refused before they are taken in whole cents.
  const double unit_amount = round2(amounts.base_unit);
  if (!(balance_amount - floor_amount >= unit_amount)) {
    // Not one unit above the floor: no stake is covered.
    lattice.nothing = true;
    return lattice;
  }
  const double rough = std::floor(std::max(0.0, balance_amount - floor_amount) / unit_amount) +
                       std::ceil(goal / unit_amount) + 1;
  if (rough > 2.0 * static_cast<double>(max_states) + 2) {
    refuse_states(static_cast<std::uint64_t>(std::min(rough, 1e19)), max_states);
  }
  const std::int64_t unit = cents(amounts.base_unit);
  const std::int64_t balance = cents(balance_amount);
  const std::int64_t floor = cents(floor_amount);
  const std::int64_t above = balance - floor;
  const std::int64_t start = above / unit;
  const std::int64_t to_goal = (cents(goal) + unit - 1) / unit;
  refuse_states(static_cast<std::uint64_t>(start + to_goal) + 1, max_states);
  lattice.grid.start = start;
  lattice.grid.target = start + to_goal;
  if (street_limit && amounts.max_street < static_cast<double>(start + to_goal) * unit_amount) {
    lattice.grid.max_stake =
        amounts.max_street > 0 ? std::max<std::int64_t>(0, cents(amounts.max_street)) / unit : 0;
  }
  return lattice;
}

Ceiling ceiling_of(const CeilingAmounts& amounts, std::span<const WheelBet> bets, bool street_limit,
                   const CeilingOptions& options) {
  const Lattice lattice = lattice_of(amounts, street_limit, options.max_states);
  if (lattice.goal_met) return {1.0, 0.0, "", 0.0, 0.0, 0, 0};
  if (lattice.nothing) return {0.0, 0.0, "", 0.0, 0.0, 0, 0};
  const GridCeiling grid = grid_ceiling(lattice.grid, bets, options);
  const auto j = static_cast<std::size_t>(lattice.grid.start);
  Ceiling answer;
  answer.chance = grid.chance[j];
  answer.first_stake = static_cast<double>(grid.stake[j]) * lattice.unit;
  answer.first_bet = grid.bet[j] >= 0 ? bets[static_cast<std::size_t>(grid.bet[j])].name : "";
  answer.expected_loss =
      (static_cast<double>(lattice.grid.start) - grid.final_state[j]) * lattice.unit;
  answer.expected_rounds = grid.rounds[j];
  answer.states = static_cast<std::uint64_t>(lattice.grid.target) + 1;
  answer.improving_sweeps = grid.improving_sweeps;
  return answer;
}

}  // namespace

GridCeiling grid_ceiling(const CeilingGrid& grid, std::span<const WheelBet> bets,
                         const CeilingOptions& options) {
  if (grid.start < 0 || grid.target < 0 || grid.start > grid.target) {
    throw std::invalid_argument("a ceiling's grid needs 0 <= start <= target");
  }
  if (bets.empty()) throw std::invalid_argument("a ceiling needs at least one bet");
  refuse_states(static_cast<std::uint64_t>(grid.target) + 1, options.max_states);
  return Solver(grid, bets, options).solve();
}

CeilingAmounts ceiling_amounts(const LiveMoneyRule& rule) {
  return {rule.base_unit, rule.initial_balance, rule.goal, rule.max_loss, rule.max_street};
}

Ceiling ceiling_on_ten_streets(const CeilingAmounts& amounts, const CeilingOptions& options) {
  const WheelBet bets[] = {kTenStreets};
  return ceiling_of(amounts, bets, true, options);
}

Ceiling ceiling_on_any_bet(const CeilingAmounts& amounts, const CeilingOptions& options) {
  return ceiling_of(amounts, kSingleBets, false, options);
}

double fair_bound(double initial_balance, double goal, double max_loss) {
  const double balance = round2(initial_balance);
  const double target_above = round2(goal);
  if (!(target_above > 0)) return 1.0;
  const double loss = round2(max_loss);
  const double floor = loss == HUGE_VAL ? 0.0 : std::max(0.0, balance - loss);
  if (!(balance > floor)) return 0.0;
  return (balance - floor) / (balance + target_above - floor);
}

}  // namespace orvanta
