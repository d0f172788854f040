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
// needed. A "Conservative" series of whole cents is walked in whole cents
// (CentsRounds), each amount what the double arithmetic gives.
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
#include <unordered_map>
#include <utility>
#include <vector>

#include "strategy/estimation/internal/cents_queue.h"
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
  // The balance's whole cents, llround(balance * 100), of a state of the
  // same series below 1e13 (kNoCents beyond).
  std::int64_t cents = 0;
};

inline constexpr std::int64_t kNoCents = std::numeric_limits<std::int64_t>::min();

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
  explicit LiveSeriesWalker(const LiveMoneyRule& rule) : rounds_(rule), cents_rounds_(rule) {}

  LiveRounds& rounds() { return rounds_; }

  // Whether solve keeps the ends of a series (LiveSeries::ends); true
  // unless told otherwise.
  void keep_ends(bool keep) { keep_ends_ = keep; }

  // Whether solve walks a "Conservative" series in whole cents where it
  // fits (CentsRounds); true unless told otherwise. The walk in doubles
  // gives the same to the last bit, more slowly.
  void walk_in_cents(bool in_cents) { in_cents_ = in_cents; }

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
    // `cents`: LiveChild::cents of the state's balance.
    void push(const Weighed& state, std::int64_t cents);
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

  // The rounds of a "Conservative" series in whole cents, for a series
  // whose mark is whole cents and whose amounts lie far enough below 1e10
  // that every debit and credit is exact in cents (fits): the same rounds
  // as LiveRounds::round, each balance as its cents and each stake as its
  // place in a table of the stakes met, which also keeps the stake that a
  // lost round doubles it to and the one that the recovery gives for each
  // deficit. A round then needs no rounding, no lookup of its stake and no
  // call of the recovery.
  class CentsRounds {
   public:
    explicit CentsRounds(const LiveMoneyRule& rule);

    bool fits(double mark) const;

    static constexpr std::uint32_t kUnknown = std::numeric_limits<std::uint32_t>::max();
    struct Stake {
      double bet_amount;
      double stake;                 // round2(live_staked(bet_amount, 0))
      std::int64_t stake_cents;     // its cents
      std::int64_t credit_cents;    // of round2((12 * staked) / 10)
      std::int64_t recovery_below;  // the cents of round2((2 * bet_amount) / 10)
      // The fewest cents of a balance from which a round of this stake
      // plays (LiveRounds::plays); past every balance where the street's
      // limit forbids it.
      std::int64_t plays_from;
      std::uint32_t doubled = kUnknown;  // the stake of the next Level's, once known
      // In quanta (quantum()), of a stake that plays: what a round debits
      // from the balance, and what a won round credits to the debited one.
      std::int64_t lost_quanta = 0;
      std::int64_t won_quanta = 0;
    };

    const Stake& operator[](std::uint32_t stake) const { return stakes_[stake]; }
    // The place of `bet_amount` in the table, added where new.
    std::uint32_t stake_of(double bet_amount);
    // The stake after a lost round at `level`.
    std::uint32_t lost_stake(std::uint32_t stake, std::uint32_t level) {
      if (level == 1) return level_two_;
      const std::uint32_t doubled = stakes_[stake].doubled;
      return doubled != kUnknown ? doubled : add_doubled(stake);
    }
    // The stake after a won round below the mark at `deficit` cents under
    // it, below the stake's recovery_below (the won balance `balance` and
    // the mark `mark` give the recovery its amounts the first time).
    std::uint32_t recovered_stake(std::uint32_t stake, std::int64_t deficit, double mark,
                                  double balance) {
      const auto at = static_cast<std::size_t>(deficit);
      if (at < recovered_.size() && recovered_[at] != kUnknown) return recovered_[at];
      return add_recovered(stake, at, mark, balance);
    }
    // The fewest cents of a balance at or above the target.
    std::int64_t target_cents() const { return target_cents_; }
    // The greatest common divisor of the cents that the stakes met that
    // play take from a balance and add to it: every balance of a series
    // lies a multiple of it from the mark.
    std::int64_t quantum() const { return quantum_; }
    // How many times the quantum changed: a walk that meets a change
    // starts again.
    std::uint64_t quantum_changes() const { return quantum_changes_; }

   private:
    std::uint32_t add_doubled(std::uint32_t stake);
    std::uint32_t add_recovered(std::uint32_t stake, std::size_t deficit, double mark,
                                double balance);
    // The fewest cents whose balance (cents / 100.0) is at least `amount`.
    static std::int64_t cents_from(double amount);

    LiveMoneyRule rule_;
    double floor_;
    double target_;
    std::int64_t target_cents_;
    std::vector<Stake> stakes_;
    std::unordered_map<std::uint64_t, std::uint32_t> places_;  // bet_amount's bits -> place
    std::uint32_t level_two_;
    std::vector<std::uint32_t> recovered_;  // by the deficit's cents: the stake, or kUnknown
    std::int64_t quantum_ = 0;
    std::uint64_t quantum_changes_ = 0;
  };

  // A state of a series walked in cents, in the bucket of its balance: its
  // stake's place in CentsRounds and its chance.
  struct CentsState {
    std::uint32_t stake;
    double mass;
  };

  // AmountSums for the amounts of a series walked in cents, by their
  // balance's quanta from the lowest of the series (a slot for each): the
  // same amounts in the same order, each summed in the same order.
  class QuantaSums {
   public:
    void clear();
    void add(std::vector<std::pair<double, double>>& amounts, std::size_t key, double amount,
             double chance) {
      if (!amounts.empty() && amounts.back().first == amount) {
        amounts.back().second += chance;
        return;
      }
      if (key >= slots_.size()) slots_.resize(std::max(key + 1, 2 * slots_.size()), 0);
      std::uint32_t& slot = slots_[key];
      if (slot != 0) {
        amounts[slot - 1].second += chance;
        return;
      }
      amounts.push_back({amount, chance});
      slot = static_cast<std::uint32_t>(amounts.size());
      used_.push_back(key);
    }

   private:
    std::vector<std::uint32_t> slots_;  // by key: the place in the amounts, plus one; 0: none
    std::vector<std::size_t> used_;     // the keys of the slots in use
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
  // The walk of solve: false where a walk in cents has to start again.
  bool walk_series(double mark, bool first, std::uint64_t budget, LiveSeries& result,
                   std::vector<LiveState>* visited, const FoundSeries& found);
  // Empties `result` and the sums for the series starting at `mark`.
  void start_series(double mark, bool first, LiveSeries& result);

  LiveRounds rounds_;
  CentsRounds cents_rounds_;
  CentsQueue<CentsState> cents_queues_[2];  // as queues_, for a series walked in cents
  std::vector<CentsState> cents_balance_;   // the states of one balance
  QuantaSums end_quanta_;
  QuantaSums exit_quanta_;
  bool keep_ends_ = true;
  bool in_cents_ = true;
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
