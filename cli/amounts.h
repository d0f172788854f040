// --base-unit, --initial-balance, --goal and --max-loss: the amounts of a
// run, each below the largest amount whose cents a double holds through the
// run's sums.

#ifndef ORVANTA_CLI_AMOUNTS_H_
#define ORVANTA_CLI_AMOUNTS_H_

#include <CLI/CLI.hpp>
#include <functional>
#include <optional>
#include <string>

#include "cli/json_answer.h"

namespace orvanta::cli {

struct Amounts {
  double base_unit = 0;
  double initial_balance = 0;
  double goal = 0;
  double max_loss = 0;

  // Adds the options, and add_amounts_check of them.
  void add_to(CLI::App& command, bool with_base_unit = true);

  // check_balance_range of these amounts.
  void check_balance_range() const;

  // The amounts as the inputs of a JSON answer.
  Json to_json(bool with_base_unit = true) const;
};

// The largest amount, exclusive, on which a double still holds whole
// cents through the run's sums: 2^45, about 3.5e13. From there a double's
// step is more than 1/128, and a sum of two amounts in cents can land on a
// neighbouring cent once rounded, so a run's figures would drift.
inline constexpr double kLargestCentsAmount = 35184372088832.0;

// An amount option: not empty (CLI11 would read that as 0), and, when finite, below
// kLargestCentsAmount either side of zero: "must be below 35184372088832 (2^45) either side
// of zero, not '1e16': ...".
// Infinities pass (no goal; no loss limit, which is the balance), NaN is the run's to refuse.
extern const CLI::Validator kAmount;

// Refuses, as a usage error (CLI::ValidationError), a run whose balance
// would reach kLargestCentsAmount on its way to the goal or down to its loss
// floor (initial_balance + goal, initial_balance - max_loss), though each
// amount alone is below it.
void check_balance_range(double initial_balance, double goal, double max_loss);

// Refuses, once the command line is read (add_usage_check), the amounts
// that no run can be played with, as a usage error in one form, naming the
// option and its value as typed ("--base-unit: must be a finite amount
// above zero, not '-5'"): NaN in any amount, an initial balance that is
// infinite or below zero (a balance of zero is a run lost at once), a goal
// and a loss limit both infinite, and a base unit (when the command takes
// one) that is not a finite amount above zero, or, for the live rule
// (--prog given or defaulted), one that rounds to 0.00 per street. The
// amounts are read where they are when the check runs. Then a loss limit
// larger than the balance is taken as the balance
// (loss_limit_within_balance), in `max_loss` itself, so that every figure
// and every run of the command has a floor of zero or more, and the notice
// of loss_limit_notice is kept to be told once the command line is
// accepted (keep_notice). Amounts that a record gave (the option not
// given) are told as told_amount tells them.
void add_amounts_check(CLI::App& command, const double* base_unit, const double& initial_balance,
                       const double& goal, double& max_loss);

// The same at once, for amounts set after the command line was read (a
// repeated run's, from its record): a command with --repeat given leaves
// them to this call.
void check_amounts(const CLI::App& command, const double* base_unit, const double& initial_balance,
                   const double& goal, double& max_loss);

// The loss limit that the command plays a run with: `max_loss`, or the
// balance where the loss limit is larger (inf, "no limit", among them), as
// a run rounds both to the cent. A run can lose its whole balance and no
// more: its floor is zero, so a stake that the balance cannot cover ends it
// as lost. NaN and an infinite balance are left as they are, for the
// checks to refuse.
double loss_limit_within_balance(double initial_balance, double max_loss);

// The notice for a loss limit that loss_limit_within_balance takes as the
// balance, or nothing when it keeps it.
std::optional<std::string> loss_limit_notice(double initial_balance, double max_loss);

// Calls `check`, turning the std::invalid_argument of a check of the rule's
// amounts into a CLI::ValidationError whose message names the options
// (--base-unit for base_unit, and so on).
void refuse_as_usage_error(const std::function<void()>& check);

}  // namespace orvanta::cli

#endif  // ORVANTA_CLI_AMOUNTS_H_
