// The chain of a live run's money, as the exact odds of the live rule and
// the chance from a state (live_odds.h, live_chance.h) follow it.
//
// LiveRounds plays one round from a state in the live money path's own
// double arithmetic (live_money.h), with what depends on the stake alone
// worked out once per stake. LiveSeriesWalker solves one series per unit of
// the chance of starting it: level by level and, within a level, by rising
// (balance, stake), so that every state is complete before it is left. The
// states that a lost round brings to the next level and those that a won
// round brings to a higher balance on the same level are taken in that
// order from a queue that only ever moves up. No table of states is
// needed.
//
// explore_live_chain solves every series, the lowest start waiting first,
// on the threads of options.for_each: a series is taken up as soon as a
// level of another one finds it, since with the "Conservative" recovery a
// series mostly leads to the next few marks only, and series solved in
// rounds would follow each other one at a time. The series found before
// the work are taken up in order without a lock, and the lowest one still
// being solved long after it was taken up is solved a second time by a
// thread with nothing else to do, so that no thread waits for one that the
// system has set aside. combine_live_chain passes the chances on from the
// lowest start up in a fixed order: the answer is the same on any number
// of threads and in any order of the work.

#ifndef ORVANTA_STRATEGY_ESTIMATION_INTERNAL_LIVE_CHAIN_H_
#define ORVANTA_STRATEGY_ESTIMATION_INTERNAL_LIVE_CHAIN_H_

#include <array>
#include <bit>
#include <cstdint>
#include <functional>
#include <limits>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "strategy/estimation/internal/live_state_index.h"
#include "strategy/estimation/live_odds.h"
#include "strategy/rules/live_money.h"

namespace orvanta::estimation_internal {

// Where a round leads, seen from the series it is played in: an end of the
// run, the start of a series (a won round at or above the mark), or a state
// of the same series.
enum class LiveKind : std::uint8_t { kEnd, kSeries, kInner };

struct LiveChild {
  LiveKind kind;
  double balance;
  double bet_amount;
  std::uint32_t level;
  // round2(live_staked(bet_amount, 0)) of an end, which its outcome needs.
  double stake = 0;
};

enum class LiveOutcome : std::uint8_t { kWon, kLost, kTied, kTableLimit };

class LiveRounds {
 public:
  explicit LiveRounds(const LiveMoneyRule& rule);

  const LiveMoneyRule& rule() const { return rule_; }

  // live_round_allowed(rule, balance, bet_amount, bet_amount).
  bool plays(double balance, double bet_amount) {
    return plays(balance, bet_amount, stake_of(bet_amount).street_ok);
  }

  struct Round {
    double stake;  // round2 of what the round settles on
    LiveChild won;
    LiveChild lost;
  };

  // The round from a state where the run plays: (balance, Level, bet_amount)
  // in the series whose high-water mark is `mark`.
  Round round(double balance, double mark, std::uint32_t level, double bet_amount);

  // run_outcome of a run that ends at (balance, bet_amount).
  LiveOutcome outcome(double balance, double bet_amount) {
    return outcome_at_stake(balance, stake_of(bet_amount).stake);
  }

  // The same, with round2(live_staked(bet_amount, 0)) known.
  LiveOutcome outcome_at_stake(double balance, double stake) const {
    if (balance >= target_) return LiveOutcome::kWon;
    if (balance < floor_ + stake && balance != rule_.initial_balance) return LiveOutcome::kLost;
    if (balance == rule_.initial_balance) return LiveOutcome::kTied;
    return LiveOutcome::kTableLimit;
  }

  // The first stake of a series after the run's own.
  double series_bet() const { return series_bet_; }

 private:
  // What depends on the stake alone, with the arithmetic of live_money.cc.
  struct Stake {
    std::uint64_t bits = ~std::uint64_t{0};  // no stake has these bits (a NaN)
    double stake = 0;                        // round2(live_staked(bet_amount, 0))
    double credit = 0;                       // round2((12 * staked) / 10)
    double credit_cents = -1;                // credit * 100, a whole number; -1: too large
    double doubled = 0;                      // round2(2 * bet_amount): the next Level's
    double doubled_stake = 0;                // round2(live_staked(doubled, 0))
    double recovery_below = 0;               // round2((2 * bet_amount) / 10)
    bool street_ok = false;                  // round2(bet_amount / 10) <= max_street
    bool doubled_ok = false;                 // the same of `doubled`
  };

  bool plays(double balance, double bet_amount, bool street_ok) const {
    return balance >= floor_ + bet_amount && balance < target_ && street_ok;
  }

  const Stake& stake_of(double bet_amount) {
    const auto bits = std::bit_cast<std::uint64_t>(bet_amount);
    if (bits == last_->bits) return *last_;
    Stake& slot = stakes_[splitmix64_mix(bits) & (kStakeSlots - 1)];
    if (slot.bits != bits) fill(slot, bet_amount);
    last_ = &slot;
    return slot;
  }
  void fill(Stake& slot, double bet_amount) const;
  bool street_ok(double bet_amount) const;

  static constexpr std::size_t kStakeSlots = 512;

  LiveMoneyRule rule_;
  double floor_;            // initial_balance - max_loss
  double target_;           // initial_balance + goal
  double level_two_bet_;    // the stake of Level 2
  double level_two_stake_;  // round2(live_staked(level_two_bet_, 0))
  bool level_two_ok_;
  double series_bet_;
  std::array<Stake, kStakeSlots> stakes_;
  const Stake* last_;  // the stake looked up last
};

// A state of a series from which a round is played.
struct LiveState {
  double balance;
  double bet_amount;
  std::uint32_t level;
};

// What one series gives per unit of the chance of starting it, in one pass
// (up to a return to its own start, which `again` is the chance of).
struct LiveSeries {
  double mark = 0;
  bool first = false;  // the run's own start, whose first stake is not rounded
  std::uint64_t states = 0;
  bool over = false;  // stopped at more states than it was given
  double won = 0, lost = 0, tied = 0, table_limit = 0;
  double balance = 0;  // the final balances weighted by their chances
  double rounds = 0;   // rounds played
  double staked = 0;   // stakes weighted by their chances
  double again = 0;
  double largest_stake = 0;  // the first state of the largest stake, in the walk's order
  std::uint32_t largest_level = 0;
  std::vector<std::pair<double, double>> ends;   // (final balance, chance), by rising balance;
                                                 // empty unless the walker keeps them
  std::vector<std::pair<double, double>> exits;  // (mark, chance) of the later series it leads
                                                 // to, by rising mark
};

// The tables of one series' walk, reused from series to series.
class LiveSeriesWalker {
 public:
  explicit LiveSeriesWalker(const LiveMoneyRule& rule) : rounds_(rule) {}

  LiveRounds& rounds() { return rounds_; }

  // Whether solve keeps the ends of a series (LiveSeries::ends); true
  // unless told otherwise.
  void keep_ends(bool keep) { keep_ends_ = keep; }

  // The marks of later series found since the last call, called at the end
  // of each of the first two levels that found any, so that those series
  // can be solved before this one is; the later levels' come with the
  // result alone.
  using FoundSeries = std::function<void(std::span<const std::pair<double, double>> exits)>;

  // Solves the series starting at `mark`; `first`: the run's own start. At
  // more than `budget` states, stops with result.over. `visited`, when
  // given, gets every state from which a round is played, in the order of
  // the walk.
  void solve(double mark, bool first, std::uint64_t budget, LiveSeries& result,
             std::vector<LiveState>* visited = nullptr, const FoundSeries& found = {});

  // The same, for the first `levels` levels only and without the ends: what
  // `result` holds of the later series (exits) is then a part of the whole,
  // in no order and possibly repeated, and its sums are incomplete.
  void scout(double mark, bool first, std::uint32_t levels, std::uint64_t budget,
             LiveSeries& result);

 private:
  struct Weighed {
    double balance;
    double bet_amount;
    double mass;
  };

  // A level's states by rising balance, for a walk that never goes back
  // below the balance it took last: a radix heap over the order of the
  // balances' bits, in 65 buckets by the highest bit in which a key
  // differs from the last one taken.
  class Queue {
   public:
    void clear();
    bool empty() const { return size_ == 0; }
    void push(const Weighed& state);
    // Moves the states of the least balance into `out`.
    void take_least(std::vector<Weighed>& out);

   private:
    struct Item {
      std::uint64_t key;
      Weighed state;
    };
    std::size_t bucket(std::uint64_t key) const {
      return key == last_ ? 0 : 64 - static_cast<std::size_t>(std::countl_zero(key ^ last_));
    }
    std::array<std::vector<Item>, 65> buckets_;
    std::uint64_t last_ = 0;
    std::size_t size_ = 0;
  };

  // Chances summed by amount for one series: each amount once, by rising
  // amount once sorted. `by_table`: each amount found once as it comes,
  // else summed when sorted.
  class AmountSums {
   public:
    void clear(bool by_table);
    void add(std::vector<std::pair<double, double>>& amounts, double amount, double chance);
    void sort(std::vector<std::pair<double, double>>& amounts) const;

   private:
    struct Slot {
      std::uint64_t bits = 0;
      std::uint32_t index = 0;
      std::uint32_t stamp = 0;  // current when equal to stamp_
    };
    Slot& slot_of(std::uint64_t bits);
    std::vector<Slot> slots_;
    std::size_t used_ = 0;
    std::uint32_t stamp_ = 1;
    bool by_table_ = true;
  };

  // Adds a state to a list in rising order of balance, where only the last
  // can be the same state.
  static void append_in_order(std::vector<Weighed>& states, const Weighed& state);

  // One call of solve (live_chain.cc).
  struct Walk;
  // Empties `result` and the sums for the series starting at `mark`.
  void start_series(double mark, bool first, LiveSeries& result);

  LiveRounds rounds_;
  bool keep_ends_ = true;
  std::uint32_t levels_ = std::numeric_limits<std::uint32_t>::max();  // walked at most
  std::size_t exits_before_ = 0;   // of the last series, before they were summed by mark
  Queue queues_[2];                // this level's states and the next level's
  std::vector<Weighed> lists_[2];  // the same in order, without the recovery
  std::vector<Weighed> won_;       // this level's reached by a won round, in order
  AmountSums end_sums_;
  AmountSums exit_sums_;
  std::vector<Weighed> balance_;  // the states of one balance
};

// Every series of a run.
struct LiveChain {
  std::vector<LiveSeries> series;  // by rising (mark, later), the run's start first among equals
  LiveStateIndex positions;        // (mark, 0, later) -> position in `series`
  std::uint64_t states = 0;

  // The position of the series starting at `mark` (the run's own when
  // `first`), or LiveStateIndex::kNone.
  std::uint32_t find(double mark, bool first) const {
    return positions.find({amount_bits(mark), 0, first ? 0u : 1u});
  }
};

// The chances of the series passed on from the lowest start up, and what
// the run gets from them: the sum over the series of the chance of
// starting each times what it gives per unit of that chance.
class LiveChainSums {
 public:
  explicit LiveChainSums(const LiveMoneyRule& rule);

  // Passes on the chance of `series`. The series come by rising (mark,
  // later), the run's start first among equals, each after every series
  // that leads to it: the sums are then the same whatever held them.
  void add(const LiveSeries& series);

  // What the run gets, with its `states`, once every series was added.
  LiveOdds odds(std::uint64_t states);

 private:
  // Where the chance of starting the later series at `mark` is summed.
  double& reached_later(double mark);
  // Adds `chance` times each exit's to the later series it leads to.
  void pass_exits(std::span<const std::pair<double, double>> exits, double chance);
  // Where the chance of ending at `balance` is summed.
  double& final_at(double balance);

  double initial_balance_;
  LiveOdds odds_{};
  double start_reached_ = 1.0;  // the run's own start
  // The later series' chances by the cents of their start from
  // low_cents_, where whole cents tell the marks apart, else by a table.
  std::vector<double> by_cents_;
  long long low_cents_;
  LiveStateIndex starts_;        // mark -> position in reached_
  std::vector<double> reached_;  // the chance of starting each series
  // The final balances by their cents from floor_cents_ (chance -1: none
  // yet), else by the table.
  std::vector<BalanceChance> final_by_cents_;
  long long floor_cents_;
  LiveStateIndex finals_;  // final balance -> position in odds_.final_balances
};

// Every series of the run under `rule` (as live_rule makes it); the
// TooManyStates of live_odds past options.max_states.
LiveChain explore_live_chain(const LiveMoneyRule& rule, const LiveOddsOptions& options,
                             const LiveOddsProgressFn& progress);

// The same work, its series passed on as soon as the chance of starting
// each is known (every series with a lower start solved) and then let go:
// what live_odds gives, holding only the series solved above the lowest
// start still waiting or being solved.
LiveOdds live_chain_odds(const LiveMoneyRule& rule, const LiveOddsOptions& options,
                         const LiveOddsProgressFn& progress);

// What the chain gives from the run's start.
LiveOdds combine_live_chain(const LiveMoneyRule& rule, const LiveChain& chain);

}  // namespace orvanta::estimation_internal

#endif  // ORVANTA_STRATEGY_ESTIMATION_INTERNAL_LIVE_CHAIN_H_
