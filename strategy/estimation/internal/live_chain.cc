#include "strategy/estimation/internal/live_chain.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>

#include "strategy/rules/money.h"
#include "strategy/rules/ten_street_bet.h"

namespace orvanta::estimation_internal {

namespace {

// How many series a round of the search takes at once, lowest starts first.
// A fixed number, not the number of threads, so that the rounds, and with
// them a refusal, are the same on any number of threads.
constexpr std::size_t kSeriesPerRound = 256;

// How often, in states, the progress is reported at most.
constexpr std::uint64_t kStatesPerReport = 0x40000;

[[noreturn]] void refuse_too_many_states(std::uint64_t max_states) {
  throw std::length_error("the live run has more than " + std::to_string(max_states) +
                          " states (balance, high-water mark, level, stake); a smaller goal or "
                          "loss limit, or a larger base unit, fits");
}

}  // namespace

LiveRounds::LiveRounds(const LiveMoneyRule& rule)
    : rule_(rule),
      floor_(rule.initial_balance - rule.max_loss),
      target_(rule.initial_balance + rule.goal),
      level_two_bet_(live_lost_round(rule, {0, 0, 1, 0}).bet_amount),
      level_two_ok_(street_ok(level_two_bet_)),
      series_bet_(round2(10 * rule.base_unit)),
      stakes_{},
      last_(stakes_.data()) {}

bool LiveRounds::street_ok(double bet_amount) const {
  return round2(bet_amount / 10) <= rule_.max_street;
}

void LiveRounds::fill(Stake& slot, double bet_amount) const {
  const double staked = live_staked(bet_amount, 0);
  slot.bits = std::bit_cast<std::uint64_t>(bet_amount);
  slot.stake = round2(staked);
  slot.credit = round2((12 * staked) / 10);
  slot.doubled = round2(2 * bet_amount);
  slot.street_ok = street_ok(bet_amount);
  slot.doubled_ok = street_ok(slot.doubled);
}

LiveRounds::Round LiveRounds::round(double balance, double mark, std::uint32_t level,
                                    double bet_amount) {
  const Stake& stake = stake_of(bet_amount);
  const double after = round2(balance - stake.stake);
  const double won_balance = round2(after + stake.credit);
  const double lost_bet = level == 1 ? level_two_bet_ : stake.doubled;
  const bool lost_ok = level == 1 ? level_two_ok_ : stake.doubled_ok;
  Round round{};
  round.stake = stake.stake;
  round.lost = {plays(after, lost_bet, lost_ok) ? LiveKind::kInner : LiveKind::kEnd, after,
                lost_bet, level + 1};
  if (won_balance >= mark) {
    round.won = {LiveKind::kSeries, won_balance, series_bet_, 1};
    return round;
  }
  bool won_ok = stake.street_ok;
  double won_bet = bet_amount;
  if (rule_.conservative) {
    won_bet = conservative_recovery(bet_amount, rule_.base_unit, mark, won_balance);
    // `stake` may be moved out of the cache from here on.
    if (std::bit_cast<std::uint64_t>(won_bet) != std::bit_cast<std::uint64_t>(bet_amount)) {
      won_ok = stake_of(won_bet).street_ok;
    }
  }
  round.won = {plays(won_balance, won_bet, won_ok) ? LiveKind::kInner : LiveKind::kEnd, won_balance,
               won_bet, level};
  return round;
}

namespace {

template <class State>
bool before(const State& a, double balance, double bet_amount) {
  return a.balance < balance || (a.balance == balance && a.bet_amount < bet_amount);
}

template <class State>
bool same(const State& a, double balance, double bet_amount) {
  return a.balance == balance && a.bet_amount == bet_amount;
}

// Amounts with chances, found mostly in rising order: an amount equal to
// the last one found adds to it.
void add_amount(std::vector<std::pair<double, double>>& amounts, double amount, double chance) {
  if (!amounts.empty() && amounts.back().first == amount) {
    amounts.back().second += chance;
  } else {
    amounts.push_back({amount, chance});
  }
}

// Each amount once, by rising amount; the chances of one amount summed in
// the order they were found.
void merge_amounts(std::vector<std::pair<double, double>>& amounts) {
  if (amounts.empty()) return;
  std::stable_sort(amounts.begin(), amounts.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::size_t kept = 0;
  for (std::size_t i = 1; i < amounts.size(); ++i) {
    if (amounts[i].first == amounts[kept].first) {
      amounts[kept].second += amounts[i].second;
    } else {
      amounts[++kept] = amounts[i];
    }
  }
  amounts.resize(kept + 1);
}

}  // namespace

void LiveSeriesWalker::solve(double mark, bool first, std::uint64_t budget, LiveSeries& result,
                             std::vector<LiveState>* visited) {
  result = LiveSeries{};
  result.mark = mark;
  result.first = first;
  const auto end = [&](double balance, double bet_amount, double chance) {
    switch (rounds_.outcome(balance, bet_amount)) {
      case LiveOutcome::kWon:
        result.won += chance;
        break;
      case LiveOutcome::kLost:
        result.lost += chance;
        break;
      case LiveOutcome::kTied:
        result.tied += chance;
        break;
      case LiveOutcome::kTableLimit:
        result.table_limit += chance;
        break;
    }
    result.balance += chance * balance;
    add_amount(result.ends, balance, chance);
  };
  const auto heap_order = [](const Weighed& a, const Weighed& b) {
    return before(b, a.balance, a.bet_amount);
  };
  const auto add_won = [&](const LiveChild& child, double mass) {
    if (!won_.empty() && same(won_.back(), child.balance, child.bet_amount)) {
      won_.back().mass += mass;
    } else if (won_.empty() || before(won_.back(), child.balance, child.bet_amount)) {
      won_.push_back({child.balance, child.bet_amount, mass});
    } else {
      heap_.push_back({child.balance, child.bet_amount, mass});
      std::push_heap(heap_.begin(), heap_.end(), heap_order);
    }
  };
  bool next_in_order = true;
  const auto add_next = [&](const LiveChild& child, double mass) {
    if (!next_.empty() && same(next_.back(), child.balance, child.bet_amount)) {
      next_.back().mass += mass;
      return;
    }
    if (!next_.empty() && !before(next_.back(), child.balance, child.bet_amount)) {
      next_in_order = false;
    }
    next_.push_back({child.balance, child.bet_amount, mass});
  };

  const double first_bet =
      first ? live_money_start(rounds_.rule()).bet_amount : rounds_.series_bet();
  if (!rounds_.plays(mark, first_bet)) {
    end(mark, first_bet, 1.0);
    return;
  }
  level_.assign(1, {mark, first_bet, 1.0});
  for (std::uint32_t level = 1; !level_.empty(); ++level) {
    next_.clear();
    won_.clear();
    heap_.clear();
    next_in_order = true;
    std::size_t from_level = 0;
    std::size_t from_won = 0;
    for (;;) {
      const bool in_level = from_level < level_.size();
      const bool in_won = from_won < won_.size();
      const Weighed* least = nullptr;
      if (in_level) least = &level_[from_level];
      if (in_won &&
          (least == nullptr || before(won_[from_won], least->balance, least->bet_amount))) {
        least = &won_[from_won];
      }
      if (!heap_.empty() &&
          (least == nullptr || before(heap_.front(), least->balance, least->bet_amount))) {
        least = &heap_.front();
      }
      if (least == nullptr) break;
      const double balance = least->balance;
      const double bet_amount = least->bet_amount;
      // The chance of the state: what reaches it from the level before,
      // then from this level.
      double mass = 0;
      if (in_level && same(level_[from_level], balance, bet_amount)) {
        mass += level_[from_level++].mass;
      }
      if (in_won && same(won_[from_won], balance, bet_amount)) mass += won_[from_won++].mass;
      while (!heap_.empty() && same(heap_.front(), balance, bet_amount)) {
        mass += heap_.front().mass;
        std::pop_heap(heap_.begin(), heap_.end(), heap_order);
        heap_.pop_back();
      }
      if (++result.states > budget) {
        result.over = true;
        return;
      }
      if (visited != nullptr) visited->push_back({balance, bet_amount, level});
      const LiveRounds::Round round = rounds_.round(balance, mark, level, bet_amount);
      result.rounds += mass;
      result.staked += mass * round.stake;
      if (round.stake > result.largest_stake) {
        result.largest_stake = round.stake;
        result.largest_level = level;
      }
      const double won_chance = mass * kWinChance;
      switch (round.won.kind) {
        case LiveKind::kSeries:
          if (!first && round.won.balance == mark) {
            result.again += won_chance;
          } else {
            add_amount(result.exits, round.won.balance, won_chance);
          }
          break;
        case LiveKind::kEnd:
          end(round.won.balance, round.won.bet_amount, won_chance);
          break;
        case LiveKind::kInner:
          add_won(round.won, won_chance);
          break;
      }
      const double lost_chance = mass * kLossChance;
      if (round.lost.kind == LiveKind::kInner) {
        add_next(round.lost, lost_chance);
      } else {
        end(round.lost.balance, round.lost.bet_amount, lost_chance);
      }
    }
    if (!next_in_order) {
      // In the order of the walk among equal states, so that their chances
      // are summed in that order.
      std::stable_sort(next_.begin(), next_.end(), [](const Weighed& a, const Weighed& b) {
        return before(a, b.balance, b.bet_amount);
      });
      std::size_t kept = 0;
      for (std::size_t i = 1; i < next_.size(); ++i) {
        if (same(next_[kept], next_[i].balance, next_[i].bet_amount)) {
          next_[kept].mass += next_[i].mass;
        } else {
          next_[++kept] = next_[i];
        }
      }
      next_.resize(kept + 1);
    }
    std::swap(level_, next_);
  }
  merge_amounts(result.ends);
  merge_amounts(result.exits);
}

LiveChain explore_live_chain(const LiveMoneyRule& rule, const LiveOddsOptions& options,
                             const LiveOddsProgressFn& progress) {
  LiveChain chain;
  const double start = live_money_start(rule).balance;
  // (mark, later): the run's own start before a later series of its mark.
  std::set<std::pair<double, int>> pending{{start, 0}};
  LiveStateIndex found;  // (mark, 0, later)
  found.insert({amount_bits(start), 0, 0}, 0);
  std::vector<std::unique_ptr<LiveSeriesWalker>> spare;
  std::mutex spare_mutex;
  std::uint64_t reported = 0;
  while (!pending.empty()) {
    std::vector<std::pair<double, int>> round;
    while (!pending.empty() && round.size() < kSeriesPerRound) {
      round.push_back(*pending.begin());
      pending.erase(pending.begin());
    }
    const std::uint64_t budget = options.max_states - chain.states;
    std::vector<LiveSeries> results(round.size());
    const auto solve_one = [&](std::size_t i) {
      std::unique_ptr<LiveSeriesWalker> walker;
      {
        std::lock_guard lock(spare_mutex);
        if (!spare.empty()) {
          walker = std::move(spare.back());
          spare.pop_back();
        }
      }
      if (!walker) walker = std::make_unique<LiveSeriesWalker>(rule);
      walker->solve(round[i].first, round[i].second == 0, budget, results[i]);
      std::lock_guard lock(spare_mutex);
      spare.push_back(std::move(walker));
    };
    if (options.for_each) {
      options.for_each(round.size(), solve_one);
    } else {
      for (std::size_t i = 0; i < round.size(); ++i) solve_one(i);
    }
    for (LiveSeries& series : results) {
      if (series.over || chain.states + series.states > options.max_states) {
        refuse_too_many_states(options.max_states);
      }
      chain.states += series.states;
      for (const auto& exit : series.exits) {
        if (found.insert({amount_bits(exit.first), 0, 1}, 0).second) {
          pending.insert({exit.first, 1});
        }
      }
      chain.series.push_back(std::move(series));
    }
    if (progress && chain.states - reported >= kStatesPerReport) {
      reported = chain.states;
      progress({chain.states, chain.series.size(), chain.series.size() + pending.size()});
    }
  }
  std::sort(chain.series.begin(), chain.series.end(), [](const LiveSeries& a, const LiveSeries& b) {
    return a.mark < b.mark || (a.mark == b.mark && a.first && !b.first);
  });
  for (std::size_t i = 0; i < chain.series.size(); ++i) {
    const LiveSeries& series = chain.series[i];
    chain.positions.insert({amount_bits(series.mark), 0, series.first ? 0u : 1u},
                           static_cast<std::uint32_t>(i));
  }
  if (progress) progress({chain.states, chain.series.size(), chain.series.size()});
  return chain;
}

LiveOdds combine_live_chain(const LiveMoneyRule& rule, const LiveChain& chain) {
  LiveOdds odds{};
  std::vector<double> reached(chain.series.size(), 0.0);
  reached[chain.find(live_money_start(rule).balance, true)] = 1.0;
  LiveStateIndex finals;  // final balance -> position in odds.final_balances
  for (std::size_t i = 0; i < chain.series.size(); ++i) {
    const LiveSeries& series = chain.series[i];
    // Every pass through the series but the last returns to its start.
    const double chance = reached[i] / (1 - series.again);
    odds.won += chance * series.won;
    odds.lost += chance * series.lost;
    odds.tied += chance * series.tied;
    odds.table_limit += chance * series.table_limit;
    odds.expected_final_balance += chance * series.balance;
    odds.expected_rounds += chance * series.rounds;
    odds.expected_staked += chance * series.staked;
    for (const auto& [balance, end] : series.ends) {
      const auto slot = static_cast<std::uint32_t>(odds.final_balances.size());
      const auto [index, added] = finals.insert({amount_bits(balance), 0, 0}, slot);
      if (added) odds.final_balances.push_back({balance, 0.0});
      odds.final_balances[index].chance += chance * end;
    }
    for (const auto& [mark, exit] : series.exits) reached[chain.find(mark, false)] += chance * exit;
    if (series.largest_stake > odds.largest_stake) {
      odds.largest_stake = series.largest_stake;
      odds.largest_level = series.largest_level;
    }
  }
  std::sort(odds.final_balances.begin(), odds.final_balances.end(),
            [](const BalanceChance& a, const BalanceChance& b) { return a.balance < b.balance; });
  odds.expected_loss = rule.initial_balance - odds.expected_final_balance;
  odds.states = chain.states;
  odds.series = chain.series.size();
  return odds;
}

}  // namespace orvanta::estimation_internal
