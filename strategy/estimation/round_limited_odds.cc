#include "strategy/estimation/round_limited_odds.h"

#include <bit>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

#include "strategy/estimation/internal/exact_odds_refusal.h"
#include "strategy/estimation/stake_ladder.h"
#include "strategy/rules/money.h"
#include "strategy/rules/splitmix64.h"
#include "strategy/rules/ten_street_bet.h"

namespace orvanta {

namespace {

// A state between two rounds. `bet` is the live rule's stake; the described
// rule's follows from the Level and is left 0.
struct State {
  double balance;
  double mark;
  double bet;
  std::uint32_t level;
};

std::uint64_t bits_of(double x) { return std::bit_cast<std::uint64_t>(x + 0.0); }

enum End : int { kEndWon, kEndLost, kEndTied, kEndTableLimit };

// The states of one round and their chances, each state once, in the order
// they were first reached. Open addressing over indices into `states`.
class Frontier {
 public:
  struct Weighed {
    State state;
    double mass;
  };

  Frontier() : slots_(256, kEmpty) {}

  void clear() {
    for (const std::uint32_t at : used_) slots_[at] = kEmpty;
    used_.clear();
    states_.clear();
  }

  void add(const State& state, double mass) {
    if (2 * (states_.size() + 1) > slots_.size()) grow();
    const std::size_t at = find_slot(state);
    if (slots_[at] == kEmpty) {
      slots_[at] = static_cast<std::uint32_t>(states_.size());
      used_.push_back(static_cast<std::uint32_t>(at));
      states_.push_back({state, mass});
    } else {
      states_[slots_[at]].mass += mass;
    }
  }

  const std::vector<Weighed>& states() const { return states_; }

 private:
  static constexpr std::uint32_t kEmpty = ~std::uint32_t{0};

  static std::size_t hash(const State& s) {
    return static_cast<std::size_t>(splitmix64_mix(
        bits_of(s.balance) ^
        splitmix64_mix(bits_of(s.mark) ^ splitmix64_mix(bits_of(s.bet) ^ s.level))));
  }

  static bool same(const State& a, const State& b) {
    return bits_of(a.balance) == bits_of(b.balance) && bits_of(a.mark) == bits_of(b.mark) &&
           bits_of(a.bet) == bits_of(b.bet) && a.level == b.level;
  }

  // The slot holding `state`, or the empty one where it would go.
  std::size_t find_slot(const State& state) const {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t at = hash(state) & mask;; at = (at + 1) & mask) {
      if (slots_[at] == kEmpty || same(states_[slots_[at]].state, state)) return at;
    }
  }

  void grow() {
    slots_.assign(slots_.size() * 2, kEmpty);
    used_.clear();
    for (std::size_t i = 0; i < states_.size(); ++i) {
      const std::size_t at = find_slot(states_[i].state);
      slots_[at] = static_cast<std::uint32_t>(i);
      used_.push_back(static_cast<std::uint32_t>(at));
    }
  }

  std::vector<std::uint32_t> slots_;
  std::vector<std::uint32_t> used_;  // the slots in use, to clear them
  std::vector<Weighed> states_;
};

// The described rule: the stakes of StakeLadder and the arithmetic of the
// rounding run (a debit rounded, the credit added to it unrounded).
class DescribedRule {
 public:
  explicit DescribedRule(const RunLimits& limits)
      : limits_(limits), ladder_(limits), target_(limits.initial_balance + limits.goal) {}

  State start() const { return {limits_.initial_balance, limits_.initial_balance, 0, 1}; }

  bool plays(const State& s) {
    if (s.level >= kLevelsInRange) estimation_internal::refuse_beyond_levels_in_range();
    return s.balance >= ladder_.at(s.level).threshold && s.balance < target_;
  }

  void round(const State& s, State& won, State& lost) {
    const StakeLadder::Step& step = ladder_.at(s.level);
    const double debited = round2(s.balance - step.stake);
    const double credited = debited + step.credit;
    won = credited > s.mark ? State{credited, credited, 0, 1} : State{credited, s.mark, 0, s.level};
    lost = {debited, s.mark, 0, s.level + 1};
  }

  End outcome(const State& s) const { return s.balance >= target_ ? kEndWon : kEndLost; }

 private:
  RunLimits limits_;
  StakeLadder ladder_;
  double target_;
};

// The live rule: the live money path itself.
class LiveRule {
 public:
  explicit LiveRule(const LiveMoneyRule& rule) : rule_(rule) {}

  State start() const {
    const LiveMoney m = live_money_start(rule_);
    return {m.balance, m.initial_balance_1, m.bet_amount, static_cast<std::uint32_t>(m.Level)};
  }

  bool plays(const State& s) const {
    return live_round_allowed(rule_, s.balance, s.bet, s.bet);
  }

  void round(const State& s, State& won, State& lost) const {
    const LiveMoney debited{live_debit(s.balance, s.bet), s.mark, s.level, s.bet};
    won = of(live_won_round(rule_, debited, s.bet).money);
    lost = of(live_lost_round(rule_, debited));
  }

  End outcome(const State& s) const {
    const std::string_view o =
        run_outcome(s.balance, rule_.initial_balance, rule_.goal, rule_.max_loss, s.bet);
    return o == kWon ? kEndWon : o == kLost ? kEndLost : o == kTied ? kEndTied : kEndTableLimit;
  }

 private:
  static State of(const LiveMoney& m) {
    return {m.balance, m.initial_balance_1, m.bet_amount, static_cast<std::uint32_t>(m.Level)};
  }

  LiveMoneyRule rule_;
};

[[noreturn]] void refuse_work(long long max_rounds, std::uint64_t max_states, long long round) {
  throw std::length_error(
      "odds within " + std::to_string(max_rounds) + " rounds refused: by round " +
      std::to_string(round) + " the states played in each round add up to more than " +
      std::to_string(max_states) + ", the state limit; fewer rounds or a larger state limit "
      "would fit");
}

template <class Rule>
RoundLimitedOdds carry_forward(Rule& rule, long long max_rounds, std::uint64_t max_states) {
  check_round_limit(max_rounds);
  RoundLimitedOdds odds;
  odds.max_rounds = max_rounds;
  RoundsEnd* ends[] = {&odds.won, &odds.lost, &odds.tied, &odds.table_limit};
  // The balance sums of each end, divided by its chance at the end.
  const auto end_at = [&](const State& s, double mass) {
    RoundsEnd& end = *ends[rule.outcome(s)];
    end.chance += mass;
    end.expected_balance += mass * s.balance;
  };
  Frontier current;
  Frontier next;
  const State start = rule.start();
  if (rule.plays(start)) {
    current.add(start, 1.0);
  } else {
    end_at(start, 1.0);
  }
  State won{};
  State lost{};
  while (!current.states().empty() && odds.rounds_worked < max_rounds) {
    const std::uint64_t played = current.states().size();
    if (played > max_states - odds.state_rounds) refuse_work(max_rounds, max_states, odds.rounds_worked + 1);
    odds.state_rounds += played;
    ++odds.rounds_worked;
    for (const Frontier::Weighed& w : current.states()) {
      odds.expected_rounds += w.mass;
      rule.round(w.state, won, lost);
      const double won_mass = w.mass * kWinChance;
      const double lost_mass = w.mass * kLossChance;
      if (won_mass > 0) rule.plays(won) ? next.add(won, won_mass) : end_at(won, won_mass);
      if (lost_mass > 0) rule.plays(lost) ? next.add(lost, lost_mass) : end_at(lost, lost_mass);
    }
    current.clear();
    std::swap(current, next);
  }
  for (const Frontier::Weighed& w : current.states()) {
    odds.playing.chance += w.mass;
    odds.playing.expected_balance += w.mass * w.state.balance;
  }
  for (RoundsEnd* end : {&odds.won, &odds.lost, &odds.tied, &odds.table_limit, &odds.playing}) {
    end->expected_balance = end->chance > 0 ? end->expected_balance / end->chance : 0;
  }
  return odds;
}

}  // namespace

void check_round_limit(long long max_rounds) {
  if (max_rounds < 1 || max_rounds > kMostRoundLimit) {
    throw std::invalid_argument("the round limit must be a whole number from 1 to " +
                                std::to_string(kMostRoundLimit) + ", got " +
                                std::to_string(max_rounds));
  }
}

RoundLimitedOdds round_limited_odds(const RunLimits& limits, long long max_rounds,
                                    std::uint64_t max_states) {
  DescribedRule rule(limits);
  return carry_forward(rule, max_rounds, max_states);
}

RoundLimitedOdds live_round_limited_odds(const LiveMoneyRule& rule, long long max_rounds,
                                         std::uint64_t max_states) {
  LiveRule live(rule);
  return carry_forward(live, max_rounds, max_states);
}

}  // namespace orvanta
