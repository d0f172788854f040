// The money path of a live run, written once: the stake per street by level
// with the user's prog and mode, the "Conservative" recovery with its
// rounding to whole base units, the debit and the credit of a round, the
// tests that end the run and its four outcomes.
//
// The live run calls these functions as it plays on a table; the estimates
// of the live rule (its exact odds and its sampled percentage) call the same
// ones with the same double arithmetic, so that what they answer is what a
// live run does. All of it is pure: no host, no clock, no state kept.
//
// Every amount is a double rounded with round2 (money.h) where the rule
// rounds it, in the order the rule computes it.

#ifndef ORVANTA_STRATEGY_RULES_LIVE_MONEY_H_
#define ORVANTA_STRATEGY_RULES_LIVE_MONEY_H_

#include <optional>
#include <string_view>

namespace orvanta {

inline constexpr std::string_view kWon = "Won";
inline constexpr std::string_view kLost = "Lost";
inline constexpr std::string_view kTied = "Tied";
inline constexpr std::string_view kTableLimit = "Table Limit";

// The amounts and settings that stay fixed for one live run. The amounts
// are as the run rounds them at start-up (round2); base_unit as given.
struct LiveMoneyRule {
  double base_unit;
  long long prog;
  bool conservative;  // the mode is "Conservative"; any other takes no recovery
  double initial_balance;
  double goal;
  double max_loss;
  double max_street;  // the table's limit on the stake per street
  // prog as the stake of level 2 uses it: prog itself, or a progression
  // factor that is not a whole number, which a scripting host may give.
  double prog_factor;
};

// The money state of a run between two rounds.
struct LiveMoney {
  double balance;
  double initial_balance_1;  // high-water mark
  long long Level;
  double bet_amount;  // total stake of the next round over ten streets
};

// The rule for these amounts, rounded as a run rounds them at start-up.
LiveMoneyRule live_money_rule(double base_unit, long long prog, bool conservative,
                              double initial_balance, double goal, double max_loss,
                              double max_street);

// The loss limit of a run played on a table, which lays only money the
// balance holds: a limit above the initial balance (infinite included) is
// taken as the balance, so the floor is never below zero. Others stay.
double live_loss_limit_on_table(double initial_balance, double max_loss);

// The state at the start of a run: both balances at the initial balance,
// Level 1 and the stake 10 * base_unit, not rounded.
LiveMoney live_money_start(const LiveMoneyRule& rule);

// Refuses, with std::invalid_argument naming the value, amounts with which
// a live run would never end or would stake nothing, in this order: NaN in
// any amount (argument order); a base unit that is not a finite amount
// above zero; one that rounds to 0.00; an infinite initial balance; a goal
// and a loss limit both infinite. An infinite loss limit alone means no
// limit, an infinite goal alone is never reached.
void check_live_amounts(double base_unit, double initial_balance, double goal, double max_loss);

// Refuses, with std::invalid_argument naming it, a base unit that is not a
// whole number of cents (0.125): its stake is made of chips that the table
// counts in cents, so what lies on the table would not be the stake.
void check_live_base_unit_cents(double base_unit);

// Refuses a progression factor below 1, whose stake after a lost round is
// nothing or less: the run might never end.
void check_live_prog(long long prog);
// The same for a progression factor that is not a whole number; NaN too.
void check_live_real_prog(double prog);

// Whether the run plays another round: the balance covers `at_risk` (the
// next stake, or what the table will lay for it when that is more) above
// the loss floor, the goal is not met, and the stake per street, rounded,
// is within the table's limit.
bool live_round_allowed(const LiveMoneyRule& rule, double balance, double bet_amount,
                        double at_risk);

// Which of those three tests fails first; none while the run plays on.
enum class LoopEnd {
  kBelowFloor,        // the balance no longer covers what is at risk above the floor
  kGoalMet,           // the goal is met
  kAboveStreetLimit,  // the stake per street is above the table's limit
};
std::optional<LoopEnd> live_loop_end(const LiveMoneyRule& rule, double balance, double bet_amount,
                                     double at_risk);

// What a round settles on and puts at risk: its stake, or what the table
// lays for it when that is more (`laid_total`, ten streets, rounded: a base
// unit that is not a whole number of cents has its chips rounded up). With
// whole-cent base units the two agree.
double live_staked(double bet_amount, double laid_total);

// The balance after a round's debit of `staked` (rounded).
double live_debit(double balance, double staked);

// What lies on a street as a placement lays it, rounded as the table counts
// it: `laid` with chips that make `chips` added, and `laid` doubled.
double live_laid_with_chips(double laid, double chips);
double live_laid_doubled(double laid);
// What a round laid on its ten streets, `laid_per_street` on each: what it
// is debited and, when won, paid twelve tenths of.
double live_laid_total(double laid_per_street);

// The "Conservative" stake after a won round below the high-water mark:
// while the deficit is below what one more won round would gain (twice the
// stake per street), ten times half the deficit, rounded up to a whole
// hundredth per street (base units below 0.1) or tenth. The table lays the
// stake from one base unit per street, doublings and chips for the rest, so
// the stake per street is then rounded up to a whole number of base units,
// at least one: a stake that the chips cannot make would leave the run's
// account out of step with what lies on the table. With the base units 0.1
// and 0.01 that changes nothing but the floor. Otherwise the stake stays.
double conservative_recovery(double bet_amount, double base_unit, double initial_balance_1,
                             double balance);

// A won round on `staked`, from the balance its debit left: twelve tenths of
// it credited, rounded. At or above the high-water mark the series is over
// (a new mark, Level 1, the first stake rounded); below it the "Conservative"
// recovery may lower the stake and Level stays.
struct WonRound {
  LiveMoney money;
  bool series_over;
};
WonRound live_won_round(const LiveMoneyRule& rule, const LiveMoney& debited, double staked);

// A lost round: Level + 1, and the stake of the new level, (10 * prog) *
// base_unit at Level 2 and twice the stake above, rounded.
LiveMoney live_lost_round(const LiveMoneyRule& rule, const LiveMoney& debited);

// The first that holds: "Won" at or above the goal; "Lost" when the balance
// no longer covers the next stake (rounded) above the loss limit and differs
// from the start; "Tied" at the start balance; otherwise "Table Limit".
std::string_view run_outcome(double balance, double initial_balance, double goal, double max_loss,
                             double bet_amount);

}  // namespace orvanta

#endif  // ORVANTA_STRATEGY_RULES_LIVE_MONEY_H_
