// Exact odds of the live money rule: what a live run with the user's prog
// and mode, on a table with a limit per street, ends with on a fair
// single-zero wheel, without sampling noise.
//
// Which ten streets a round bets on does not change its chance (30 of 37
// pockets win), so a live run's money is a Markov chain over its state
// (balance, high-water mark, Level, stake). The chain is followed with the
// live run's own money path (live_money.h): the same stakes, recovery,
// debit, credit, end tests and outcomes in the same double arithmetic, and
// states are told apart by the exact bits of their amounts.
//
// A series starts at its high-water mark with Level 1, so it is named by
// the mark (and its first stake). Within a series a lost round raises the
// Level and a won one below the mark raises the balance at the same Level:
// the states form a graph without cycles, walked forward in that order. A
// won round that ends a series starts one with a mark at least as high; one
// that lands exactly on the old mark starts the same series again, which
// is summed in closed form (a geometric series of returns).
//
// The chance is computed for base units that are whole cents, where what
// the table lays is the stake itself; others are refused.

#ifndef ORVANTA_STRATEGY_ESTIMATION_LIVE_ODDS_H_
#define ORVANTA_STRATEGY_ESTIMATION_LIVE_ODDS_H_

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "strategy/estimation/exact_odds.h"
#include "strategy/rules/live_money.h"
#include "strategy/rules/ten_street_bet.h"

namespace orvanta {

// What the wheel keeps of every amount staked on average: one pocket in 37.
inline constexpr double kWheelEdge = 1.0 / kPockets;

inline constexpr std::uint64_t kDefaultLiveMaxStates = 50'000'000;

// One final balance of a run and the chance that a run ends with it.
struct BalanceChance {
  double balance;
  double chance;
};

struct LiveOdds {
  double won;  // chance of each of the four outcomes
  double lost;
  double tied;
  double table_limit;
  double expected_final_balance;
  double expected_loss;     // initial_balance - expected_final_balance
  double expected_rounds;   // settled rounds of a run
  double expected_staked;   // the sum of a run's stakes, on average
  double largest_stake;     // the largest stake a run can play; 0 if none
  long long largest_level;  // its Level; 0 when no round is played
  std::uint64_t states;     // states from which a round is played
  std::uint64_t series;     // distinct series starts
  // The distribution of a run's final balance: every balance a run can end
  // with, once, by rising balance, with its chance. Empty unless
  // LiveOddsOptions::final_balances.
  std::vector<BalanceChance> final_balances;
};

struct LiveOddsOptions {
  // The most states from which a round is played that the computation may
  // visit before it refuses.
  std::uint64_t max_states = kDefaultLiveMaxStates;
  // Where the work is spread (the command's pool); unset: on the calling
  // thread. The answer is the same either way, to the last bit.
  ForEachIndex for_each;
  // Whether LiveOdds::final_balances is wanted: the ends of every series
  // are then held until their chances are passed on.
  bool final_balances = true;
  // Whether work that the count before it finds too small to share (some
  // milliseconds on one thread) is spread over for_each all the same, as
  // the tests of the threads' work do; else it stays on the calling thread.
  bool share_small_work = false;
};

struct LiveOddsProgress {
  std::uint64_t states;        // states found so far
  std::uint64_t series_done;   // series solved
  std::uint64_t series_total;  // series known so far
};

using LiveOddsProgressFn = std::function<void(const LiveOddsProgress&)>;

// The live rule of a run: rounds and checks the amounts as a live run does
// (check_live_amounts, check_live_prog; std::invalid_argument), and refuses
// a base unit that is not a whole number of cents, and a mode other than
// "Agressive" or "Conservative", with std::invalid_argument naming it.
LiveMoneyRule live_rule(double base_unit, long long prog, std::string_view mode,
                        double initial_balance, double goal, double max_loss, double max_street);

// Refuses, as live_rule does, a base unit that is not a whole number of
// cents: the exact odds of a rule made otherwise (a run's own) check it here.
void check_live_odds_base_unit(double base_unit);

// The exact odds of a live run under `rule` (as live_rule makes it).
// Throws TooManyStates (strategy/rules/errors.h), naming the limit, once more than `max_states`
// states would be visited.
// `progress`, when set, is called now and then from the calling thread.
LiveOdds live_odds(const LiveMoneyRule& rule, const LiveOddsOptions& options,
                   const LiveOddsProgressFn& progress = {});
LiveOdds live_odds(const LiveMoneyRule& rule, std::uint64_t max_states = kDefaultLiveMaxStates);

// The outcome of one live run's money path on pockets drawn from `source`
// (spin_wheel(), once a round): pockets 4 to 33 stand for the ten streets.
// Also the number of rounds it played.
struct SampledLiveRun {
  std::string_view outcome;
  double balance;
  long long rounds;
};

template <class Source>
SampledLiveRun play_live_money(Source& source, const LiveMoneyRule& rule) {
  LiveMoney money = live_money_start(rule);
  long long rounds = 0;
  while (live_round_allowed(rule, money.balance, money.bet_amount, money.bet_amount)) {
    const auto pocket = source.spin_wheel();
    const double staked = money.bet_amount;
    money.balance = live_debit(money.balance, staked);
    ++rounds;
    if (is_winning_pocket(pocket)) {
      money = live_won_round(rule, money, staked).money;
    } else {
      money = live_lost_round(rule, money);
    }
  }
  return {
      run_outcome(money.balance, rule.initial_balance, rule.goal, rule.max_loss, money.bet_amount),
      money.balance, rounds};
}

// The count of `runs` sampled live runs that ended "Won".
template <class Source>
std::int64_t count_won_live_runs(Source& source, const LiveMoneyRule& rule, std::int64_t runs) {
  std::int64_t won = 0;
  for (std::int64_t i = 0; i < runs; ++i) {
    if (play_live_money(source, rule).outcome == kWon) ++won;
  }
  return won;
}

}  // namespace orvanta

#endif  // ORVANTA_STRATEGY_ESTIMATION_LIVE_ODDS_H_
