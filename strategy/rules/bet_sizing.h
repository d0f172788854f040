// Bet sizing and progression: the strategy's money rule.
//
// find_bet_amount gives the total stake of one spin, spread evenly over ten
// streets. A series starts at one base unit per street (Level 1); from Level
// 2 the stake is prog base units per street, doubling with every further
// level. In the "Conservative" mode a series that is close to winning back
// its deficit stakes only what wins it back.
//
// Every step is computed in double precision in the order the rule gives
// it, and the amount is rounded with round2 (money.h).

#ifndef ORVANTA_STRATEGY_RULES_BET_SIZING_H_
#define ORVANTA_STRATEGY_RULES_BET_SIZING_H_

#include <cmath>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvanta {

inline constexpr std::string_view kAgressive = "Agressive";
inline constexpr std::string_view kConservative = "Conservative";

// The total stake of a spin, rounded to two decimals.
//   Level 1:        10 * base_unit, whatever the mode.
//   "Agressive":    ((10 * prog) * base_unit) * 2^(Level - 2).
//   "Conservative": the "Agressive" amount while the deficit
//                   initial_balance_1 - balance is above the gain of a won
//                   spin at that amount, else ten times half the deficit
//                   rounded up to a hundredth (base units below 0.1) or to a
//                   tenth.
// Throws std::invalid_argument for any other mode at a Level other than 1,
// and std::overflow_error for a Level whose factor 2^(Level - 2) is beyond
// the range of a double (a Level above 1025).
double find_bet_amount(double Level, double prog, double base_unit, std::string_view mode,
                       double balance, double initial_balance_1);

// Whether `Level` is the first of a series, where find_bet_amount looks at
// nothing but the base unit.
inline bool is_first_level(double Level) { return Level == 1; }

// What find_bet_amount looks at only after the first level of a series.
struct SeriesArguments {
  double prog;
  std::string mode;
  double balance;
  double initial_balance_1;
};

// find_bet_amount for a caller whose other arguments cost a conversion that
// may fail: `read_series()` gives all four at once, and is called only when
// Level is not the first level of a series.
template <class ReadSeries>
double find_bet_amount(double Level, double base_unit, ReadSeries&& read_series) {
  if (is_first_level(Level)) return find_bet_amount(Level, 0, base_unit, kAgressive, 0, 0);
  const SeriesArguments series = read_series();
  return find_bet_amount(Level, series.prog, base_unit, series.mode, series.balance,
                         series.initial_balance_1);
}

// find_bet_amount reading each argument only where the branch that Level and
// mode choose uses it, so that a conversion of an argument nobody looks at
// cannot fail: `read_mode()` (a std::string) after the first level only;
// then for "Agressive" `read_prog()`; for "Conservative" `read_balances()`,
// the pair (balance, initial_balance_1) of its deficit, and then
// `read_prog()` for its threshold; for any other mode nothing more.
template <class ReadProg, class ReadMode, class ReadBalances>
double find_bet_amount(double Level, double base_unit, ReadProg&& read_prog, ReadMode&& read_mode,
                       ReadBalances&& read_balances) {
  if (is_first_level(Level)) return find_bet_amount(Level, 0, base_unit, kAgressive, 0, 0);
  const std::string mode = read_mode();
  if (mode == kAgressive) return find_bet_amount(Level, read_prog(), base_unit, mode, 0, 0);
  if (mode != kConservative) return find_bet_amount(Level, 0, base_unit, mode, 0, 0);
  const auto [balance, initial_balance_1] = read_balances();
  return find_bet_amount(Level, read_prog(), base_unit, mode, balance, initial_balance_1);
}

// `base_unit` itself, when it is finite and above zero. Otherwise throws
// std::invalid_argument: every stake is a multiple of it, so a run with a
// zero stake would never end, and a negative or infinite one makes no sense.
double checked_base_unit(double base_unit);

struct PowerAndRemainder {
  long long exponent;
  double remainder;
};

// How a real power beyond the range of a double ends the rule's loop.
enum class PowerBeyondRange {
  // It is infinite, so above every finite n: the loop stops below it.
  kStopsTheLoop,
  // It fails with std::overflow_error, as a real power that overflows
  // fails in the host's arithmetic (Python's float ** int).
  kOverflows,
};

// base^exponent for a whole exponent from 0 to below 2^64, rounded to the
// nearest double as a correctly rounded pow gives it (std::pow for any
// other exponent). An infinite or NaN base gives what std::pow gives.
double rounded_power(double base, double exponent);

// base^exponent as the host's Python raises a float to a whole power
// (float ** int): through its C runtime's pow. That is std::pow where the
// plug-in is built against the same runtime (glibc, itself a unit off now
// and then: 10^23 above 1e23). A Windows build links mingw-w64's own pow
// instead of the Microsoft runtime's that the host's Python calls, and that
// x87 code is several units off (10^308 six above 1e308, so that the loop
// stopped below a power that overflows): there it is rounded_power, which
// an accurate pow gives in all but the rarest cases.
double hosts_power(double base, double exponent);

// The largest exponent with base^exponent <= n (0 when n < 1) and
// n - base^exponent: exactly what raising base to 1, 2, 3, ... with
// hosts_power until the power passes n gives, in logarithmic time. A NaN in n
// or base passes no comparison, so it gives (0, n - 1) like any n below
// base. Throws std::invalid_argument("Number must be non-negative and base
// must be greater than 1.") when n < 0 or base <= 1, and
// std::overflow_error for an infinite n, which every power stays below.
PowerAndRemainder power_and_remainder(double n, double base = 2);

// power_and_remainder of a number that a double may not hold exactly (a
// host's whole number beyond 2^53): `at_most` is the largest double not
// above it, which compares with every power as the number itself does, and
// `nearest` its nearest double, from which the power is taken as the rest.
// With PowerBeyondRange::kOverflows, a first power above the number that
// is beyond the range of a double (a finite base) throws
// std::overflow_error instead of ending the loop.
PowerAndRemainder power_and_remainder(
    double at_most, double nearest, double base,
    PowerBeyondRange beyond_range = PowerBeyondRange::kStopsTheLoop);

inline constexpr const char* kPowerAndRemainderRefusal =
    "Number must be non-negative and base must be greater than 1.";

template <class Whole>
struct WholePowerAndRemainder {
  long long exponent;
  Whole remainder;
};

// power_and_remainder over whole numbers of any size, computed exactly in
// `Whole`, which needs construction from an int, <, <=, * and -. The
// exponent is found by squaring and then halving, so a number of a million
// digits takes a few dozen multiplications, not millions.
template <class Whole>
WholePowerAndRemainder<Whole> whole_power_and_remainder(const Whole& n, const Whole& base) {
  const Whole one(1);
  if (n < Whole(0) || base <= one) throw std::invalid_argument(kPowerAndRemainderRefusal);
  if (!(base <= n)) return {0, n - one};
  // squares[k] is base^(2^k); the last one is at most n.
  std::vector<Whole> squares{base};
  for (;;) {
    Whole next = squares.back() * squares.back();
    if (!(next <= n)) break;
    squares.push_back(std::move(next));
  }
  long long exponent = 1LL << (squares.size() - 1);
  Whole power = squares.back();
  for (std::size_t k = squares.size() - 1; k-- > 0;) {
    Whole next = power * squares[k];
    if (next <= n) {
      power = std::move(next);
      exponent += 1LL << k;
    }
  }
  return {exponent, n - power};
}

// power_and_remainder of a real n with a whole base, as the rule's loop
// gives it when its powers are whole numbers, computed exactly and each
// compared with n exactly (as Python compares an int with a float): the
// exponent is that of the whole part of n, and the rest is n less the
// nearest double of the power (ties to even), as Python subtracts an int
// from a float. `whole_of(x)` is the whole double x exactly in `Whole`;
// `nearest_double(w)` the double nearest to w. A NaN n gives (0, NaN);
// throws as power_and_remainder does for n < 0 or base <= 1, and
// std::overflow_error for an infinite n, where the loop would never end.
template <class Whole, class WholeOf, class NearestDouble>
PowerAndRemainder power_and_remainder_with_whole_base(double n, const Whole& base,
                                                      WholeOf&& whole_of,
                                                      NearestDouble&& nearest_double) {
  if (n < 0 || base <= Whole(1)) throw std::invalid_argument(kPowerAndRemainderRefusal);
  if (std::isnan(n)) return {0, n - 1};
  if (std::isinf(n)) throw std::overflow_error("power_and_remainder: the power overflows");
  // A whole power is at most n exactly when it is at most n's whole part.
  const Whole whole_part = whole_of(std::floor(n));
  const auto whole = whole_power_and_remainder(whole_part, base);
  return {whole.exponent, n - nearest_double(whole_part - whole.remainder)};
}

}  // namespace orvanta

#endif  // ORVANTA_STRATEGY_RULES_BET_SIZING_H_
