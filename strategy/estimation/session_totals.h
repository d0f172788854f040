// The total result of several independent runs with the same settings, a
// session a day: from the distribution of one run's final balance, the
// exact distribution of the sum over `sessions` runs of (final balance -
// initial balance), by convolution rather than sampling.
//
// Amounts are whole cents. Every total of n runs lies on the grid
// n * (lowest final balance - initial balance) + k * step, where step is
// the greatest common divisor of the gaps between one run's final
// balances, so the chances are held as a dense array over that grid. The
// n-fold sum is built by repeated squaring (at most two products per bit
// of n), each product a direct convolution in double: each chance of a
// product is the sum of its terms by rising index of one factor, with a
// rounding after each multiplication and each addition, however the work
// is shared and whatever vectors the processor has, so that the answer is
// the same to the last bit everywhere.
//
// After each product the far tails are trimmed: the lowest and the highest
// totals whose chances add up to at most kSessionTailTrim at each end (far
// below what a double sum of chances resolves; at a thousand sessions the
// extreme totals lie below the smallest double anyway). What is trimmed is
// never lost from view: `left_out` is the whole chance that the kept
// totals lack for it, carried through the later products, so each chance
// of the answer lies between its figure and its figure plus `left_out`.

#ifndef ORVANTA_STRATEGY_ESTIMATION_SESSION_TOTALS_H_
#define ORVANTA_STRATEGY_ESTIMATION_SESSION_TOTALS_H_

#include <cstdint>
#include <vector>

#include "strategy/estimation/exact_odds.h"
#include "strategy/estimation/live_odds.h"

namespace orvanta {

// The most sessions whose total is worked out: about three years of a
// session a day.
inline constexpr long long kMaxSessions = 1000;

// The chance each trimmed tail of a product may hold at most.
inline constexpr double kSessionTailTrim = 1e-18;

// The most multiply-adds all the products may take together before the
// work is refused (some seconds on one core).
inline constexpr std::uint64_t kDefaultSessionMaxWork = 40'000'000'000;

// The most grid points one distribution may span (8 bytes each).
inline constexpr std::uint64_t kMaxSessionGridPoints = 50'000'000;

// One total result over all sessions, in whole cents, and its chance.
struct TotalChance {
  std::int64_t cents;
  double chance;
};

struct SessionTotals {
  long long sessions;
  // Every total with a chance above zero, by rising total.
  std::vector<TotalChance> totals;
  double ahead;   // chance that the total is above zero
  double behind;  // below zero
  double even;    // exactly zero
  // The mean total, sessions * (mean final balance - initial balance), from
  // one run's distribution (before any trimming).
  double expected_total;
  // The chance of the totals trimmed from the tails; 0 for one session.
  double left_out;
  // The multiply-adds the products took together.
  std::uint64_t multiply_adds;
};

struct SessionTotalsOptions {
  // The most multiply-adds of all products together; more is refused.
  std::uint64_t max_work = kDefaultSessionMaxWork;
  // Where the products are spread; unset: on the calling thread, as are the
  // products of about a millisecond or less anyway. The answer is the same
  // either way, to the last bit.
  ForEachIndex for_each;
};

// An amount as whole cents. Throws std::invalid_argument naming `what`
// for an amount that is not finite, not a whole number of cents (up to the
// rounding of a double), or too large for a count of cents.
std::int64_t amount_in_cents(double amount, const char* what);

// The distribution of the total result of `sessions` runs, each ending
// with a final balance from `one_run` (rising balances, as
// LiveOdds::final_balances holds them), each starting at
// `initial_balance`. Throws std::invalid_argument for sessions outside 1
// to kMaxSessions, an empty distribution, a balance out of order, a chance
// that is negative or not finite, and an amount that is not whole cents
// (amount_in_cents); std::length_error, naming the limit, when the products
// would take more than options.max_work multiply-adds, or a distribution
// would span more than kMaxSessionGridPoints grid points.
SessionTotals session_totals(const std::vector<BalanceChance>& one_run, double initial_balance,
                             long long sessions, const SessionTotalsOptions& options = {});

// The smallest total t (in cents) with P(total <= t) >= q over the kept
// totals. Throws std::invalid_argument unless
// 0 < q <= 1 and `totals` holds a total; the highest total when the
// chances fall short of q by rounding.
std::int64_t total_percentile(const SessionTotals& totals, double q);

}  // namespace orvanta

#endif  // ORVANTA_STRATEGY_ESTIMATION_SESSION_TOTALS_H_
