#include "strategy/estimation/live_chance.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "strategy/estimation/internal/live_chain.h"
#include "strategy/estimation/internal/live_state_index.h"
#include "strategy/rules/ten_street_bet.h"

namespace orvanta {

using estimation_internal::amount_bits;
using estimation_internal::LiveChain;
using estimation_internal::LiveChild;
using estimation_internal::LiveKind;
using estimation_internal::LiveOutcome;
using estimation_internal::LiveRounds;
using estimation_internal::LiveSeries;
using estimation_internal::LiveSeriesWalker;
using estimation_internal::LiveState;
using estimation_internal::LiveStateIndex;

namespace {

// The chance from every state of the series of one mark.
struct MarkStates {
  LiveStateIndex index;  // (balance, bet_amount, Level) -> values
  std::vector<double> values;
};

// The chance from a state needs no distribution of the final balance.
LiveOddsOptions without_ends(LiveOddsOptions options) {
  options.final_balances = false;
  return options;
}

}  // namespace

struct LiveChance::Chain {
  LiveMoneyRule rule;
  LiveChain chain;
  LiveOdds odds;
  double at_start = 0;
  std::vector<double> worth;  // the chance from each series start, by position in chain
  LiveSeriesWalker walker;
  std::unordered_map<std::uint64_t, MarkStates> marks;  // by the bits of the mark

  Chain(const LiveMoneyRule& rule_in, const LiveOddsOptions& options)
      : rule(rule_in),
        chain(estimation_internal::explore_live_chain(rule_in, without_ends(options), {})),
        odds(estimation_internal::combine_live_chain(rule_in, chain)),
        at_start(odds.won),
        worth(chain.series.size(), 0.0),
        walker(rule_in) {
    // From the highest start down: a won round leads to a start at least as
    // high, or back to the same one (a geometric series of returns).
    for (std::size_t i = chain.series.size(); i-- > 0;) {
      const LiveSeries& series = chain.series[i];
      double value = series.won;
      for (const auto& [mark, chance] : series.exits) value += chance * worth[series_at(mark)];
      worth[i] = value / (1 - series.again);
    }
  }

  // Looks up later series only, because a won round never leads back to the run's own first
  // series, even at an equal mark.
  std::uint32_t series_at(double mark) const {
    const std::uint32_t position = chain.find(mark, false);
    if (position == LiveStateIndex::kNone) {
      throw std::logic_error("the live chain leads to a series it did not solve");
    }
    return position;
  }

  bool ended(const LiveMoney& money) const {
    return !live_round_allowed(rule, money.balance, money.bet_amount, money.bet_amount);
  }

  static estimation_internal::LiveKey key_of(double balance, double bet_amount,
                                             std::uint32_t level) {
    return {amount_bits(balance), amount_bits(bet_amount), level};
  }

  // What a round leads to is worth.
  double value_of(const LiveChild& child, const MarkStates& states, LiveRounds& rounds) const {
    switch (child.kind) {
      case LiveKind::kSeries:
        return worth[series_at(child.balance)];
      case LiveKind::kEnd:
        // A tie, a loss and a stop at the table limit all count 0.
        return rounds.outcome(child.balance, child.bet_amount) == LiveOutcome::kWon ? 1.0 : 0.0;
      case LiveKind::kInner:
        break;
    }
    const std::uint32_t at =
        states.index.find(key_of(child.balance, child.bet_amount, child.level));
    if (at == LiveStateIndex::kNone) {
      throw std::logic_error("the live chain leads to a state it did not walk");
    }
    return states.values[at];
  }

  // The chance from every state of the series with high-water mark `mark`,
  // walked now; nullptr when no series starts there.
  const MarkStates* states_at(double mark) {
    const auto known = marks.find(amount_bits(mark));
    if (known != marks.end()) return &known->second;
    std::vector<LiveState> visited;
    bool any = false;
    // The run's own series and a later one can share a mark. Their states go into one table, since
    // what a state is worth depends on mark, balance, stake and Level, not on which of the two
    // reached it.
    for (const bool first : {true, false}) {
      if (chain.find(mark, first) == LiveStateIndex::kNone) continue;
      any = true;
      LiveSeries series;
      walker.solve(mark, first, chain.states, series, &visited);
    }
    if (!any) return nullptr;
    MarkStates states;
    for (const LiveState& state : visited) {
      const auto next = static_cast<std::uint32_t>(states.values.size());
      // A state met in both walks keeps one slot. The 0 is a placeholder that value_of cannot tell
      // from a real value, so the backward order below must hold.
      if (states.index.insert(key_of(state.balance, state.bet_amount, state.level), next).second) {
        states.values.push_back(0);
      }
    }
    // From the last state walked back: every state after the states its two
    // rounds lead to.
    LiveRounds& rounds = walker.rounds();
    for (auto it = visited.rbegin(); it != visited.rend(); ++it) {
      const LiveRounds::Round round = rounds.round(it->balance, mark, it->level, it->bet_amount);
      const double value = kWinChance * value_of(round.won, states, rounds) +
                           kLossChance * value_of(round.lost, states, rounds);
      states.values[states.index.find(key_of(it->balance, it->bet_amount, it->level))] = value;
    }
    // References to elements of an unordered_map survive a rehash, so the pointer stays good as
    // more marks are added.
    return &marks.emplace(amount_bits(mark), std::move(states)).first->second;
  }
};

LiveChance::LiveChance(const LiveMoneyRule& rule, const LiveOddsOptions& options)
    : chain_(std::make_unique<Chain>(rule, options)) {}

// Defaulted here, where Chain is complete, as unique_ptr needs to delete it. A moved-from
// LiveChance holds no chain and may only be assigned to or destroyed.
LiveChance::~LiveChance() = default;
LiveChance::LiveChance(LiveChance&&) noexcept = default;
LiveChance& LiveChance::operator=(LiveChance&&) noexcept = default;

double LiveChance::at_start() const { return chain_->at_start; }

const LiveOdds& LiveChance::odds() const { return chain_->odds; }

double LiveChance::chance(const LiveMoney& money) {
  // Ended states must be answered first: the walk records only states from which a round is
  // played.
  if (chain_->ended(money)) {
    return run_outcome(money.balance, chain_->rule.initial_balance, chain_->rule.goal,
                       chain_->rule.max_loss, money.bet_amount) == kWon
               ? 1.0
               : 0.0;
  }
  const MarkStates* states = chain_->states_at(money.initial_balance_1);
  // The range is checked before the cast to 32 bits, which would otherwise turn Level 4294967297
  // into 1 and find another state's value.
  if (states != nullptr && money.Level >= 1 && money.Level <= 0xffffffffLL) {
    const std::uint32_t at = states->index.find(
        Chain::key_of(money.balance, money.bet_amount, static_cast<std::uint32_t>(money.Level)));
    if (at != LiveStateIndex::kNone) return states->values[at];
  }
  throw std::invalid_argument("no live run under this rule reaches the balance " +
                              std::to_string(money.balance) + " at Level " +
                              std::to_string(money.Level) + " with the stake " +
                              std::to_string(money.bet_amount) + " and the high-water mark " +
                              std::to_string(money.initial_balance_1));
}

}  // namespace orvanta
