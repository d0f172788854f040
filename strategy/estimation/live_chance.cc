#include "strategy/estimation/live_chance.h"

#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <map>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "strategy/rules/money.h"

namespace orvanta {

namespace {

// A series start: its mark and first stake; the run's own start comes first
// among equal marks (its first stake is not rounded, a later series' is).
struct SeriesKey {
  double mark;
  int later;
  double bet_amount;

  bool operator<(const SeriesKey& other) const {
    return std::tie(mark, later, bet_amount) < std::tie(other.mark, other.later, other.bet_amount);
  }
  bool operator==(const SeriesKey& other) const {
    return mark == other.mark && later == other.later && bet_amount == other.bet_amount;
  }
};

// What one series gives per unit of the chance of starting it, before any
// return to its own start: the chance of each won end, in the order the
// walk meets them, and of starting each series a won round leads to.
struct SeriesExits {
  std::vector<double> won;
  std::vector<std::pair<SeriesKey, double>> next;
};

using StateKey = std::pair<double, double>;  // (balance, bet_amount) within a level

}  // namespace

struct LiveChance::Chain {
  LiveMoneyRule rule;
  double at_start = 0;
  std::map<SeriesKey, double> series;  // the chance from each series start
  // Per mark walked so far, per Level, the chance from each state.
  std::map<double, std::vector<std::map<StateKey, double>>> states;

  bool ended(const LiveMoney& money) const {
    return !live_round_allowed(rule, money.balance, money.bet_amount, money.bet_amount);
  }
  bool won(double balance, double bet_amount) const {
    return run_outcome(balance, rule.initial_balance, rule.goal, rule.max_loss, bet_amount) == kWon;
  }

  // The states of the series `key` from unit chance at its start, level by
  // level and, within a level, by rising balance (every state is complete
  // before it is left), each visited state once in `levels` (index Level).
  template <class Visit>
  void walk(const SeriesKey& key, double start, std::vector<std::map<StateKey, double>>& levels,
            Visit visit) {
    if (levels.size() < 2) levels.resize(2);
    levels[1].emplace(StateKey{key.mark, key.bet_amount}, start);
    for (std::size_t level = 1; level < levels.size(); ++level) {
      for (auto at = levels[level].begin(); at != levels[level].end(); ++at) {
        const LiveMoney money{at->first.first, key.mark, static_cast<long long>(level),
                              at->first.second};
        if (ended(money)) {
          visit(money, nullptr, nullptr);
          continue;
        }
        const double staked = live_staked(money.bet_amount, 0);
        const LiveMoney debited{live_debit(money.balance, staked), money.initial_balance_1,
                                money.Level, money.bet_amount};
        const WonRound won_round = live_won_round(rule, debited, staked);
        const LiveMoney lost = live_lost_round(rule, debited);
        if (!won_round.series_over) {
          levels[level].emplace(StateKey{won_round.money.balance, won_round.money.bet_amount}, 0.0);
        }
        const auto next = static_cast<std::size_t>(lost.Level);
        if (next >= levels.size()) levels.resize(next + 1);
        levels[next].emplace(StateKey{lost.balance, lost.bet_amount}, 0.0);
        visit(money, &won_round, &lost);
      }
    }
  }

  // The chances of the series start `key`'s own walk: what it gives, with
  // the state count checked against `max_states`.
  SeriesExits exits_of(const SeriesKey& key, std::uint64_t max_states, std::uint64_t& count) {
    SeriesExits exits;
    std::vector<std::map<StateKey, double>> levels;
    // The chance of reaching each state, kept in the map's value.
    walk(key, 1.0, levels,
         [&](const LiveMoney& money, const WonRound* won_round, const LiveMoney* lost) {
           double& here =
               levels[static_cast<std::size_t>(money.Level)][{money.balance, money.bet_amount}];
           if (won_round == nullptr) {
             if (won(money.balance, money.bet_amount)) exits.won.push_back(here);
             return;
           }
           if (++count > max_states) {
             throw std::length_error("the live run has more than " + std::to_string(max_states) +
                                     " states (balance, high-water mark, level, stake); a smaller "
                                     "goal or loss limit, or a larger base unit, fits");
           }
           const double won_chance = here * kWinChance;
           if (won_round->series_over) {
             exits.next.push_back(
                 {{won_round->money.balance, 1, won_round->money.bet_amount}, won_chance});
           } else {
             levels[static_cast<std::size_t>(money.Level)]
                   [{won_round->money.balance, won_round->money.bet_amount}] += won_chance;
           }
           levels[static_cast<std::size_t>(lost->Level)][{lost->balance, lost->bet_amount}] +=
               here * kLossChance;
         });
    return exits;
  }

  Chain(const LiveMoneyRule& rule_in, const LiveOddsOptions& options) : rule(rule_in) {
    const LiveMoney start = live_money_start(rule);
    std::map<SeriesKey, SeriesExits> found;
    std::map<SeriesKey, bool> pending{{{start.balance, 0, start.bet_amount}, true}};
    std::uint64_t count = 0;
    while (!pending.empty()) {
      const SeriesKey key = pending.begin()->first;
      pending.erase(pending.begin());
      SeriesExits exits = exits_of(key, options.max_states, count);
      for (const auto& [to, chance] : exits.next) {
        if (!(to == key) && found.find(to) == found.end()) pending.emplace(to, true);
      }
      found.emplace(key, std::move(exits));
    }
    // From the highest start down: a won round leads to a start at least as
    // high, or back to the same one (a geometric series of returns).
    for (auto at = found.rbegin(); at != found.rend(); ++at) {
      const SeriesKey& key = at->first;
      const SeriesExits& exits = at->second;
      double again = 0;
      for (const auto& [to, chance] : exits.next) {
        if (to == key) again += chance;
      }
      double worth = 0;
      for (const double chance : exits.won) worth += chance;
      for (const auto& [to, chance] : exits.next) {
        if (!(to == key)) worth += chance * series.at(to);
      }
      series.emplace(key, worth / (1 - again));
    }
    // The run's start as live_odds sums it: the chance of starting each
    // series passed on from the lowest start up, in the same order.
    std::map<SeriesKey, double> in{{{start.balance, 0, start.bet_amount}, 1.0}};
    while (!in.empty()) {
      const SeriesKey key = in.begin()->first;
      const double chance_in = in.begin()->second;
      in.erase(in.begin());
      const SeriesExits& exits = found.at(key);
      double again = 0;
      for (const auto& [to, chance] : exits.next) {
        if (to == key) again += chance;
      }
      const double keep = 1 / (1 - again);
      for (const auto& [to, chance] : exits.next) {
        if (!(to == key)) in[to] += chance_in * chance * keep;
      }
      for (const double chance : exits.won) at_start += chance_in * chance * keep;
    }
  }

  // The chance from every state of the series with high-water mark `mark`,
  // walked now.
  std::vector<std::map<StateKey, double>>& states_at(double mark) {
    const auto known = states.find(mark);
    if (known != states.end()) return known->second;
    std::vector<std::map<StateKey, double>> levels;
    bool any = false;
    for (auto at = series.lower_bound({mark, 0, -std::numeric_limits<double>::infinity()});
         at != series.end() && at->first.mark == mark; ++at) {
      any = true;
      walk(at->first, 0.0, levels, [](const LiveMoney&, const WonRound*, const LiveMoney*) {});
    }
    if (!any) {
      throw std::invalid_argument("no live run under this rule reaches the high-water mark " +
                                  std::to_string(mark));
    }
    // From the last state walked back: a won round keeps the Level at a
    // higher balance or ends the series, a lost one raises the Level.
    for (std::size_t level = levels.size(); level-- > 1;) {
      for (auto at = levels[level].rbegin(); at != levels[level].rend(); ++at) {
        const LiveMoney money{at->first.first, mark, static_cast<long long>(level),
                              at->first.second};
        if (ended(money)) {
          at->second = won(money.balance, money.bet_amount) ? 1 : 0;
          continue;
        }
        const double staked = live_staked(money.bet_amount, 0);
        const LiveMoney debited{live_debit(money.balance, staked), money.initial_balance_1,
                                money.Level, money.bet_amount};
        const WonRound won_round = live_won_round(rule, debited, staked);
        const LiveMoney lost = live_lost_round(rule, debited);
        const double if_won =
            won_round.series_over
                ? series.at({won_round.money.balance, 1, won_round.money.bet_amount})
                : levels[level].at({won_round.money.balance, won_round.money.bet_amount});
        const double if_lost =
            levels[static_cast<std::size_t>(lost.Level)].at({lost.balance, lost.bet_amount});
        at->second = kWinChance * if_won + kLossChance * if_lost;
      }
    }
    return states.emplace(mark, std::move(levels)).first->second;
  }
};

LiveChance::LiveChance(const LiveMoneyRule& rule, const LiveOddsOptions& options)
    : chain_(std::make_unique<Chain>(rule, options)) {}

LiveChance::~LiveChance() = default;
LiveChance::LiveChance(LiveChance&&) noexcept = default;
LiveChance& LiveChance::operator=(LiveChance&&) noexcept = default;

double LiveChance::at_start() const { return chain_->at_start; }

double LiveChance::chance(const LiveMoney& money) {
  if (chain_->ended(money)) return chain_->won(money.balance, money.bet_amount) ? 1 : 0;
  const auto& levels = chain_->states_at(money.initial_balance_1);
  const auto level = static_cast<std::size_t>(money.Level);
  if (money.Level >= 1 && level < levels.size()) {
    const auto state = levels[level].find({money.balance, money.bet_amount});
    if (state != levels[level].end()) return state->second;
  }
  throw std::invalid_argument("no live run under this rule reaches the balance " +
                              std::to_string(money.balance) + " at Level " +
                              std::to_string(money.Level) + " with the stake " +
                              std::to_string(money.bet_amount) + " below the high-water mark " +
                              std::to_string(money.initial_balance_1));
}

}  // namespace orvanta
