/*
 * Computes the live rule's exact odds by carrying probability from state to state in ordered maps,
 * as a yardstick for the chain. The solver takes the lowest pending series start, walks that
 * series from unit mass, and scales what leaves it by the mass that came in. Mass leaving through
 * a won series joins a later start; mass where no round is allowed goes to an outcome and a final
 * balance. A start is removed before its walk, so the order of marks must ensure that no other
 * series adds to it afterwards. State count and largest stake build up across all series.
 */
#include "tests/strategy/estimation/live_odds_reference.h"

#include <map>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "strategy/rules/money.h"

namespace orvanta::testing_reference {

namespace {

// Probability mass at a state, with the mass-weighted rounds and stakes of
// the walks that lead there: E[rounds so far; at this state].
struct Mass {
  double mass = 0;
  double rounds = 0;
  double staked = 0;

  void add(const Mass& other) {
    mass += other.mass;
    rounds += other.rounds;
    staked += other.staked;
  }
};

// One round from `from` with chance `chance` and stake `stake`.
Mass step(const Mass& from, double chance, double stake) {
  // Every walk gains one round and one stake, so the sums grow by the mass times 1 or the stake
  // before scaling. From mass 0.5 with rounds 1, a mean of 2, a chance of 0.5 gives mass 0.25 and
  // rounds 0.75, a mean of 3.
  return {from.mass * chance, (from.rounds + from.mass) * chance,
          (from.staked + from.mass * stake) * chance};
}

// A series start: its mark and first stake; the run's own start comes first
// among equal marks (its first stake is not rounded, a later series' is).
struct SeriesKey {
  double mark;
  int later;
  double bet_amount;

  // The mark has to be compared first, because solve relies on the map handing out starts by
  // rising mark.
  bool operator<(const SeriesKey& other) const {
    return std::tie(mark, later, bet_amount) < std::tie(other.mark, other.later, other.bet_amount);
  }
  // Compares doubles exactly, so starts that differ in the last bit stay separate series.
  bool operator==(const SeriesKey& other) const {
    return mark == other.mark && later == other.later && bet_amount == other.bet_amount;
  }
};

// A state where the next round is refused. The refused stake is kept because run_outcome needs it
// to tell the outcomes apart.
struct Stop {
  double balance;
  double bet_amount;
  Mass mass;
};

struct SeriesExits {
  std::vector<Stop> stops;
  std::vector<std::pair<SeriesKey, Mass>> next;  // series started by a won round
};

// Meant for one solve: the counters are never reset, so a second call would add to the first.
class Solver {
 public:
  Solver(const LiveMoneyRule& rule, std::uint64_t max_states) : rule_(rule), max_(max_states) {}

  LiveOdds solve() {
    const LiveMoney start = live_money_start(rule_);
    std::map<SeriesKey, Mass> series;
    series[{start.balance, 0, start.bet_amount}] = {1, 0, 0};
    LiveOdds odds{};
    std::map<double, double> finals;
    while (!series.empty()) {
      const auto first = series.begin();
      const SeriesKey key = first->first;
      // Key and mass are copied because the erase below invalidates the iterator.
      const Mass in = first->second;
      series.erase(first);
      ++odds.series;
      const SeriesExits exits = walk_series(key);
      // Returns to the very same series start, summed as a geometric series.
      Mass again;
      for (const auto& [to, mass] : exits.next) {
        // The run's own start has later 0 and a won series leads to later 1, so coming back to the
        // opening balance first opens a separate start, and only that one can return to itself.
        if (to == key) again.add(mass);
      }
      // The sum 1 + a + a² + ... for a return mass a, which must stay below 1. A return mass of
      // 0.2 gives 1.25 passes on average.
      const double keep = 1 / (1 - again.mass);
      // Adds the rounds before the series, those of the returns and those of the last pass. With
      // unit mass in, exit mass 0.8, return mass 0.2 and return rounds 0.4, the middle term is 0.8
      // * 0.4 * 1.5625 = 0.5: a mean of 0.25 returns of 2 rounds each.
      const auto through = [&](const Mass& exit) {
        return Mass{
            in.mass * exit.mass * keep,
            in.rounds * exit.mass * keep + in.mass * exit.mass * again.rounds * keep * keep +
                in.mass * exit.rounds * keep,
            in.staked * exit.mass * keep + in.mass * exit.mass * again.staked * keep * keep +
                in.mass * exit.staked * keep};
      };
      for (const auto& [to, mass] : exits.next) {
        if (!(to == key)) series[to].add(through(mass));
      }
      for (const Stop& stop : exits.stops) {
        const Mass end = through(stop.mass);
        const std::string_view outcome = run_outcome(stop.balance, rule_.initial_balance,
                                                     rule_.goal, rule_.max_loss, stop.bet_amount);
        if (outcome == kWon) {
          odds.won += end.mass;
        } else if (outcome == kLost) {
          odds.lost += end.mass;
        } else if (outcome == kTied) {
          odds.tied += end.mass;
        } else {
          odds.table_limit += end.mass;
        }
        odds.expected_final_balance += end.mass * stop.balance;
        // Stops of different series at the same balance merge here, and the map yields them in
        // rising order.
        finals[stop.balance] += end.mass;
        odds.expected_rounds += end.rounds;
        odds.expected_staked += end.staked;
      }
    }
    for (const auto& [balance, chance] : finals) odds.final_balances.push_back({balance, chance});
    odds.expected_loss = rule_.initial_balance - odds.expected_final_balance;
    odds.largest_stake = largest_stake_;
    odds.largest_level = largest_level_;
    odds.states = states_;
    return odds;
  }

 private:
  // The states of one series from unit mass at its start, level by level
  // and, within a level, by rising balance: every state is complete before
  // it is left.
  SeriesExits walk_series(const SeriesKey& key) {
    SeriesExits exits;
    using Level = std::map<std::pair<double, double>, Mass>;  // (balance, bet_amount)
    // Levels count from 1, so index 0 stays empty.
    std::vector<Level> levels(2);
    levels[1][{key.mark, key.bet_amount}] = {1, 0, 0};
    // The size is read anew on each pass, since a lost round can append a level.
    for (std::size_t level = 1; level < levels.size(); ++level) {
      while (!levels[level].empty()) {
        const auto first = levels[level].begin();
        const LiveMoney money{first->first.first, key.mark, static_cast<long long>(level),
                              first->first.second};
        // Copied out before the erase, and before a resize below can move the maps.
        const Mass at = first->second;
        levels[level].erase(first);
        if (!live_round_allowed(rule_, money.balance, money.bet_amount, money.bet_amount)) {
          exits.stops.push_back({money.balance, money.bet_amount, at});
          continue;
        }
        // Only states that play a round count, over all series together; exactly max_ of them
        // still pass.
        if (++states_ > max_) {
          throw std::length_error("the live run has more than " + std::to_string(max_) +
                                  " states (balance, high-water mark, level, stake); a smaller "
                                  "goal or loss limit, or a larger base unit, fits");
        }
        const double staked = live_staked(money.bet_amount, 0);
        const double stake = round2(staked);
        // The strict comparison keeps the level where the largest stake was first met.
        if (stake > largest_stake_) {
          largest_stake_ = stake;
          largest_level_ = money.Level;
        }
        const LiveMoney debited{live_debit(money.balance, staked), money.initial_balance_1,
                                money.Level, money.bet_amount};
        const WonRound won = live_won_round(rule_, debited, staked);
        const Mass won_mass = step(at, kWinChance, stake);
        if (won.series_over) {
          exits.next.push_back({{won.money.balance, 1, won.money.bet_amount}, won_mass});
        } else {
          // A win raises the balance, so this state sorts behind the one being left and is still
          // to come.
          levels[level][{won.money.balance, won.money.bet_amount}].add(won_mass);
        }
        const LiveMoney lost = live_lost_round(rule_, debited);
        const auto next = static_cast<std::size_t>(lost.Level);
        if (next >= levels.size()) levels.resize(next + 1);
        // Paths that meet in the same balance and stake merge. The level must not be lower than
        // the current one, as the loop does not go back.
        levels[next][{lost.balance, lost.bet_amount}].add(step(at, kLossChance, stake));
      }
    }
    return exits;
  }

  LiveMoneyRule rule_;
  std::uint64_t max_;
  std::uint64_t states_ = 0;
  double largest_stake_ = 0;
  long long largest_level_ = 0;
};

}  // namespace

LiveOdds reference_live_odds(const LiveMoneyRule& rule, std::uint64_t max_states) {
  return Solver(rule, max_states).solve();
}

}  // namespace orvanta::testing_reference
