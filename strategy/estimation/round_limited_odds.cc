#include "strategy/estimation/round_limited_odds.h"

#include <bit>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

#include "strategy/estimation/internal/exact_odds_refusal.h"
#include "strategy/estimation/stake_ladder.h"
#include "strategy/rules/errors.h"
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

// Every state reached so far, each once, numbered in the order it was first
// reached; a state's two rounds are worked out the first time it is played
// and kept, so that each later round from it is two look-ups. Open
// addressing over the numbers.
class StateTable {
 public:
  static constexpr std::uint32_t kNotYet = ~std::uint32_t{0};
  static constexpr std::uint32_t kEnd = std::uint32_t{1} << 31;
  // The most states the numbers can tell from the ends.
  static constexpr std::size_t kMostStates = kEnd - 1;

  StateTable() : slots_(1024, kNotYet) {}

  // The number of `state`, added now when it is new.
  std::uint32_t number(const State& state) {
    if (2 * (states_.size() + 1) > slots_.size()) grow();
    const std::size_t at = find_slot(state);
    if (slots_[at] == kNotYet) {
      slots_[at] = static_cast<std::uint32_t>(states_.size());
      states_.push_back(state);
      links_.push_back({kNotYet, kNotYet});
    }
    return slots_[at];
  }

  std::size_t size() const { return states_.size(); }
  const State& state(std::uint32_t i) const { return states_[i]; }
  // Where a state's two rounds lead: the number of a state, or of an end
  // with kEnd added; kNotYet until the state is first played.
  struct Links {
    std::uint32_t won;
    std::uint32_t lost;
  };
  Links& links(std::uint32_t i) { return links_[i]; }

 private:
  static std::size_t hash(const State& s) {
    return static_cast<std::size_t>(
        splitmix64_mix(bits_of(s.balance) ^
                       splitmix64_mix(bits_of(s.mark) ^ splitmix64_mix(bits_of(s.bet) ^ s.level))));
  }

  static bool same(const State& a, const State& b) {
    return bits_of(a.balance) == bits_of(b.balance) && bits_of(a.mark) == bits_of(b.mark) &&
           bits_of(a.bet) == bits_of(b.bet) && a.level == b.level;
  }

  std::size_t find_slot(const State& state) const {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t at = hash(state) & mask;; at = (at + 1) & mask) {
      if (slots_[at] == kNotYet || same(states_[slots_[at]], state)) return at;
    }
  }

  void grow() {
    slots_.assign(slots_.size() * 2, kNotYet);
    for (std::size_t i = 0; i < states_.size(); ++i) {
      slots_[find_slot(states_[i])] = static_cast<std::uint32_t>(i);
    }
  }

  std::vector<std::uint32_t> slots_;
  std::vector<State> states_;
  std::vector<Links> links_;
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

  bool plays(const State& s) const { return live_round_allowed(rule_, s.balance, s.bet, s.bet); }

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
  throw TooManyStates("odds within " + std::to_string(max_rounds) + " rounds refused: by round " +
                      std::to_string(round) +
                      " the states played in each round add up to more than " +
                      std::to_string(max_states) +
                      ", the state limit; fewer rounds or a larger state limit "
                      "would fit");
}

// The chances carried from round to round: the states known, the chance of
// being in each before this round and before the next, and the ends.
template <class Rule>
class CarriedChances {
 public:
  CarriedChances(Rule& rule, long long max_rounds, RoundLimitedOdds& odds)
      : rule_(rule),
        max_rounds_(max_rounds),
        ends_{&odds.won, &odds.lost, &odds.tied, &odds.table_limit} {}

  StateTable table;
  // By state number: the chance of being there before this round and
  // before the next.
  std::vector<double> mass;
  std::vector<double> next_mass;
  std::vector<std::uint32_t> current;  // the states with a chance this round, in order
  std::vector<std::uint32_t> next;

  // The number of a state, or of an end where `s` plays no round.
  std::uint32_t number(const State& s) {
    if (!rule_.plays(s)) {
      end_states_.push_back({rule_.outcome(s), s.balance});
      return static_cast<std::uint32_t>(StateTable::kEnd | (end_states_.size() - 1));
    }
    if (table.size() == StateTable::kMostStates) [[unlikely]] {
      throw TooManyStates("odds within " + std::to_string(max_rounds_) +
                          " rounds refused: the run has more than " +
                          std::to_string(StateTable::kMostStates) + " states");
    }
    const std::uint32_t i = table.number(s);
    if (i == mass.size()) {
      mass.push_back(0);
      next_mass.push_back(0);
    }
    return i;
  }

  // A chance arriving at a state: at an end it is summed there at once.
  void arrive(std::uint32_t i, double chance) {
    if ((i & StateTable::kEnd) != 0) {
      const EndState& at = end_states_[i & ~StateTable::kEnd];
      RoundsEnd& end = *ends_[at.end];
      end.chance += chance;
      end.expected_balance += chance * at.balance;
    } else {
      if (next_mass[i] == 0) next.push_back(i);
      next_mass[i] += chance;
    }
  }

 private:
  // An end that rounds lead to.
  struct EndState {
    End end;
    double balance;
  };

  Rule& rule_;
  long long max_rounds_;
  RoundsEnd* ends_[4];
  std::vector<EndState> end_states_;  // each end as often as it is found
};

template <class Rule>
RoundLimitedOdds carry_forward(Rule& rule, long long max_rounds, std::uint64_t max_states,
                               const RoundsProgressFn& progress) {
  check_round_limit(max_rounds);
  RoundLimitedOdds odds;
  odds.max_rounds = max_rounds;
  CarriedChances<Rule> carried(rule, max_rounds, odds);
  StateTable& table = carried.table;
  std::vector<double>& mass = carried.mass;
  std::vector<double>& next_mass = carried.next_mass;
  std::vector<std::uint32_t>& current = carried.current;
  std::vector<std::uint32_t>& next = carried.next;
  carried.arrive(carried.number(rule.start()), 1.0);
  std::swap(current, next);
  std::swap(mass, next_mass);
  State won{};
  State lost{};
  while (!current.empty() && odds.rounds_worked < max_rounds) {
    const std::uint64_t played = current.size();
    if (played > max_states - odds.state_rounds) {
      refuse_work(max_rounds, max_states, odds.rounds_worked + 1);
    }
    odds.state_rounds += played;
    ++odds.rounds_worked;
    const auto play = [&](std::uint32_t i) {
      const double m = mass[i];
      mass[i] = 0;
      if (!(m > 0)) return;  // listed twice after a chance that fell to 0
      odds.expected_rounds += m;
      if (table.links(i).won == StateTable::kNotYet) {
        rule.round(table.state(i), won, lost);
        const std::uint32_t w = carried.number(won);
        const std::uint32_t l = carried.number(lost);
        table.links(i) = {w, l};
      }
      const StateTable::Links links = table.links(i);
      carried.arrive(links.won, m * kWinChance);
      carried.arrive(links.lost, m * kLossChance);
    };
    // Where most known states have a chance, they are taken in the order of
    // their numbers, which walks the tables from start to end.
    if (4 * current.size() > table.size()) {
      const auto known = static_cast<std::uint32_t>(table.size());
      for (std::uint32_t i = 0; i < known; ++i) play(i);
    } else {
      for (const std::uint32_t i : current) play(i);
    }
    current.clear();
    std::swap(current, next);
    std::swap(mass, next_mass);
    if (progress) progress(odds.rounds_worked, odds.state_rounds);
  }
  for (const std::uint32_t i : current) {
    odds.playing.chance += mass[i];
    odds.playing.expected_balance += mass[i] * table.state(i).balance;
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
                                    std::uint64_t max_states, const RoundsProgressFn& progress) {
  DescribedRule rule(limits);
  return carry_forward(rule, max_rounds, max_states, progress);
}

RoundLimitedOdds live_round_limited_odds(const LiveMoneyRule& rule, long long max_rounds,
                                         std::uint64_t max_states,
                                         const RoundsProgressFn& progress) {
  LiveRule live(rule);
  return carry_forward(live, max_rounds, max_states, progress);
}

}  // namespace orvanta
