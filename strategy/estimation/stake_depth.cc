#include "strategy/estimation/stake_depth.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <map>
#include <memory>
#include <queue>
#include <stdexcept>
#include <string>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "strategy/rules/errors.h"
#include "strategy/rules/money.h"
#include "strategy/rules/splitmix64.h"
#include "strategy/rules/ten_street_bet.h"

namespace orvanta {

namespace {

std::uint64_t bits_of(double x) { return std::bit_cast<std::uint64_t>(x + 0.0); }

// The chances a node carries, for a width W of levels: [0] the plain
// chance; [L], L from 1 to W: no round played at Level L yet; [W + k], k
// from 1 to W: no k rounds lost in a row yet. A losing run of k rounds
// raises the Level k times, so W levels hold every losing run too.
class Layout {
 public:
  explicit Layout(std::size_t width) : width_(width) {}
  std::size_t width() const { return width_; }
  std::size_t size() const { return 1 + 2 * width_; }
  std::size_t level(std::size_t L) const { return L; }
  std::size_t run(std::size_t k) const { return width_ + k; }

  // The same chances at a larger width: what was never counted yet is the
  // plain chance.
  std::vector<double> widened(const std::vector<double>& v, const Layout& to) const {
    std::vector<double> out(to.size(), v[0]);
    for (std::size_t i = 1; i <= width_; ++i) {
      out[to.level(i)] = v[level(i)];
      out[to.run(i)] = v[run(i)];
    }
    return out;
  }

 private:
  std::size_t width_;
};

struct NodeKey {
  std::uint32_t level;
  double balance;
  double bet;
  bool operator>(const NodeKey& o) const {
    return std::tie(level, balance, bet) > std::tie(o.level, o.balance, o.bet);
  }
};

struct KeyBits {
  std::uint64_t balance;
  std::uint64_t bet;
  std::uint32_t level;
  bool operator==(const KeyBits&) const = default;
};

struct KeyHash {
  std::size_t operator()(const KeyBits& k) const {
    return static_cast<std::size_t>(
        splitmix64_mix(k.balance ^ splitmix64_mix(k.bet ^ (std::uint64_t{k.level} << 40))));
  }
};

// A series by its mark; the run's own start comes before a series of the
// same mark (its first stake is not rounded).
struct SeriesKey {
  double mark;
  bool later;
  bool operator<(const SeriesKey& o) const {
    return std::tie(mark, later) < std::tie(o.mark, o.later);
  }
};

// What one series gives per unit of the chance of starting it, at the
// width of its deepest Level.
struct SeriesUnit {
  std::size_t width = 0;
  std::vector<double> killed;  // the chance taken from each entry of the layout
  std::vector<double> again;   // the chances carried back to its own start
  std::map<SeriesKey, std::vector<double>> exits;
  std::size_t deepest = 0;      // the deepest Level at which a round is played
  std::uint64_t states = 0;     // the rounds walked
  std::vector<double> largest;  // by Level: the largest stake played there
};

[[noreturn]] void refuse_depth(std::uint64_t max_states) {
  throw TooManyStates("stake depth refused: the run has more than " + std::to_string(max_states) +
                      " states (balance, high-water mark, level, stake), the state "
                      "limit; a smaller goal or loss limit, or a larger base unit, "
                      "would fit");
}

// The nodes of one series, each with its chances, taken in the order of
// their keys: the lowest Level first.
class SeriesNodes {
 public:
  explicit SeriesNodes(std::size_t size) : size_(size) {}

  // The chances of the node of `m`, added (at zero) when it is new.
  double* at(const LiveMoney& m) {
    const KeyBits bits{bits_of(m.balance), bits_of(m.bet_amount),
                       static_cast<std::uint32_t>(m.Level)};
    const auto [at, added] = index_.try_emplace(bits, static_cast<std::uint32_t>(nodes_.size()));
    const std::uint32_t id = at->second;
    if (added) {
      nodes_.push_back(m);
      if (nodes_.size() > blocks_.size() * kBlockNodes) {
        blocks_.push_back(std::make_unique<double[]>(kBlockNodes * size_));  // zeroed
      }
      order_.push({{bits.level, m.balance, m.bet_amount}, id});
    }
    return chances(id);
  }

  bool empty() const { return order_.empty(); }

  // The node to walk next, taken from the order.
  std::uint32_t next() {
    const std::uint32_t id = order_.top().second;
    order_.pop();
    return id;
  }

  double* chances(std::uint32_t id) {
    return blocks_[id / kBlockNodes].get() + std::size_t{id % kBlockNodes} * size_;
  }
  const LiveMoney& money(std::uint32_t id) const { return nodes_[id]; }

 private:
  struct Greater {
    bool operator()(const std::pair<NodeKey, std::uint32_t>& a,
                    const std::pair<NodeKey, std::uint32_t>& b) const {
      return a.first > b.first;
    }
  };

  // The nodes' chances in blocks that never move, so that a new node
  // copies none.
  static constexpr std::size_t kBlockNodes = 64;

  std::size_t size_;
  std::unordered_map<KeyBits, std::uint32_t, KeyHash> index_;
  std::vector<std::unique_ptr<double[]>> blocks_;
  std::vector<LiveMoney> nodes_;
  std::priority_queue<std::pair<NodeKey, std::uint32_t>,
                      std::vector<std::pair<NodeKey, std::uint32_t>>, Greater>
      order_;
};

// Solves one series at a time; each thread of the work holds its own.
class SeriesSolver {
 public:
  SeriesSolver(const LiveMoneyRule& rule, std::uint64_t max_states)
      : rule_(rule), max_states_(max_states) {}

  bool plays(const LiveMoney& m) const {
    return live_round_allowed(rule_, m.balance, m.bet_amount, m.bet_amount);
  }

  // The series `key` at a width of at least `width` that holds its deepest
  // Level: walked at `width` first, and again wider when it goes deeper.
  SeriesUnit solve(const SeriesKey& key, std::size_t width) {
    SeriesUnit unit = solve(key, Layout(width));
    if (unit.deepest > unit.width) unit = solve(key, Layout(unit.deepest));
    return unit;
  }

 private:
  // Every node of the series `key`, from its start, per unit of the chance
  // of starting it.
  SeriesUnit solve(const SeriesKey& key, const Layout& layout) {
    const std::size_t size = layout.size();
    const std::size_t width = layout.width();
    SeriesUnit unit;
    unit.width = width;
    unit.killed.assign(size, 0.0);
    unit.again.assign(size, 0.0);
    SeriesNodes nodes(size);
    LiveMoney start = live_money_start(rule_);
    if (key.later) {
      start.balance = start.initial_balance_1 = key.mark;
      start.bet_amount = round2(10 * rule_.base_unit);
    }
    std::fill_n(nodes.at(start), size, 1.0);
    std::vector<double> v(size);
    while (!nodes.empty()) {
      const std::uint32_t id = nodes.next();
      std::copy_n(nodes.chances(id), size, v.begin());
      LiveMoney s = nodes.money(id);
      double reach = 1;  // the chance of losing every round of the path so far
      for (std::size_t lost = 0; plays(s); ++lost) {
        if (++unit.states > max_states_) refuse_depth(max_states_);
        const auto L = static_cast<std::size_t>(s.Level);
        if (L >= unit.largest.size()) unit.largest.resize(L + 1, 0.0);
        unit.largest[L] = std::max(unit.largest[L], round2(s.bet_amount));
        unit.deepest = std::max(unit.deepest, L);
        if (L <= width) {
          unit.killed[layout.level(L)] += reach * v[layout.level(L)];
          v[layout.level(L)] = 0;
        }
        const LiveMoney debited{live_debit(s.balance, s.bet_amount), s.initial_balance_1, s.Level,
                                s.bet_amount};
        const WonRound won = live_won_round(rule_, debited, s.bet_amount);
        const double won_mass = reach * kWinChance;
        if (won_mass > 0 && plays(won.money)) {
          double* to = nullptr;
          if (!won.series_over) {
            to = nodes.at(won.money);
          } else if (key.later && won.money.balance == key.mark) {
            to = unit.again.data();
          } else {
            auto [at, added] = unit.exits.try_emplace({won.money.balance, true}, size, 0.0);
            to = at->second.data();
          }
          for (std::size_t i = 0; i < size; ++i) to[i] += won_mass * v[i];
        }
        s = live_lost_round(rule_, debited);
        reach *= kLossChance;
        if (lost + 1 <= width) {
          unit.killed[layout.run(lost + 1)] += reach * v[layout.run(lost + 1)];
          v[layout.run(lost + 1)] = 0;
        }
      }
    }
    return unit;
  }

  LiveMoneyRule rule_;
  std::uint64_t max_states_;
};

// Every series of a run and what they share.
struct EverySeries {
  std::map<SeriesKey, SeriesUnit> series;
  std::vector<double> largest;  // by Level: the largest stake played there
  // The width a wave starts at: the deepest Level found before it, so that
  // a series is seldom walked twice.
  std::size_t width = 8;
};

// Every series, found wave by wave from the run's start: a wave is every
// series known and not yet solved, solved on the threads given, and what
// it finds is added in the order of the marks, so that the waves, the
// work and a refusal are the same on any number of threads.
EverySeries every_series(const LiveMoneyRule& rule, const StakeDepthOptions& options,
                         const LiveMoney& start, std::uint64_t& states,
                         const StakeDepthProgressFn& progress) {
  EverySeries every;
  std::map<SeriesKey, SeriesUnit>& series = every.series;
  std::vector<double>& largest = every.largest;
  std::size_t& width = every.width;
  std::vector<SeriesKey> wave = {{start.balance, false}};
  while (!wave.empty()) {
    std::vector<SeriesUnit> units(wave.size());
    const auto task = [&](std::size_t i) {
      SeriesSolver solver(rule, options.max_states);
      units[i] = solver.solve(wave[i], width);
    };
    if (options.for_each) {
      options.for_each(wave.size(), task);
    } else {
      for (std::size_t i = 0; i < wave.size(); ++i) task(i);
    }
    for (std::size_t i = 0; i < wave.size(); ++i) {
      SeriesUnit& unit = units[i];
      states += unit.states;
      if (states > options.max_states) refuse_depth(options.max_states);
      if (unit.largest.size() > largest.size()) largest.resize(unit.largest.size(), 0.0);
      for (std::size_t L = 1; L < unit.largest.size(); ++L) {
        largest[L] = std::max(largest[L], unit.largest[L]);
      }
      width = std::max(width, unit.width);
      series.emplace(wave[i], std::move(unit));
    }
    std::vector<SeriesKey> found;
    for (const SeriesKey& solved : wave) {
      for (const auto& [key, chances] : series.at(solved).exits) {
        if (series.find(key) == series.end()) found.push_back(key);
      }
    }
    std::sort(found.begin(), found.end());
    found.erase(
        std::unique(found.begin(), found.end(),
                    [](const SeriesKey& a, const SeriesKey& b) { return !(a < b) && !(b < a); }),
        found.end());
    wave = std::move(found);
    if (progress) progress(series.size(), states);
  }
  return every;
}

}  // namespace

StakeDepth stake_depth(const LiveMoneyRule& rule, const StakeDepthOptions& options,
                       const StakeDepthProgressFn& progress) {
  StakeDepth depth;
  SeriesSolver first_solver(rule, options.max_states);
  const LiveMoney start = live_money_start(rule);
  if (!first_solver.plays(start)) return depth;
  EverySeries every = every_series(rule, options, start, depth.states, progress);
  std::map<SeriesKey, SeriesUnit>& series = every.series;
  const std::vector<double>& largest = every.largest;
  const std::size_t width = every.width;
  depth.series = series.size();
  // The chances passed on from the lowest mark up, all at the width of the
  // deepest Level.
  const Layout layout(width);
  std::vector<double> killed(layout.size(), 0.0);
  std::map<SeriesKey, std::vector<double>> inflows;
  inflows[{start.balance, false}] = std::vector<double>(layout.size(), 1.0);
  for (const auto& [key, unit] : series) {
    const auto in = inflows.find(key);
    std::vector<double> inflow = std::move(in->second);
    inflows.erase(in);
    const Layout own(unit.width);
    const std::vector<double> again = own.widened(unit.again, layout);
    const std::vector<double> taken = own.widened(unit.killed, layout);
    // Returns to the start sum to 1 / (1 - again) times the inflow.
    for (std::size_t i = 0; i < inflow.size(); ++i) inflow[i] /= 1 - again[i];
    for (std::size_t i = 1; i < inflow.size(); ++i) killed[i] += inflow[i] * taken[i];
    for (const auto& [exit, chances] : unit.exits) {
      const std::vector<double> wide = own.widened(chances, layout);
      auto [at, added] = inflows.try_emplace(exit, inflow.size(), 0.0);
      for (std::size_t i = 0; i < inflow.size(); ++i) at->second[i] += inflow[i] * wide[i];
    }
  }
  const double floor = rule.initial_balance - rule.max_loss;
  for (std::size_t L = 1; L < largest.size(); ++L) {
    depth.levels.push_back(
        {static_cast<long long>(L), killed[layout.level(L)], largest[L], floor + largest[L]});
  }
  for (std::size_t k = 1; k <= layout.width(); ++k) {
    if (!(killed[layout.run(k)] > 0)) break;
    depth.losing_runs.push_back(killed[layout.run(k)]);
    depth.expected_longest_losing_run += killed[layout.run(k)];
  }
  return depth;
}

StakeDepth stake_depth(const LiveMoneyRule& rule, std::uint64_t max_states) {
  StakeDepthOptions options;
  options.max_states = max_states;
  return stake_depth(rule, options);
}

}  // namespace orvanta
