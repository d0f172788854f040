// --base-unit, --initial-balance, --goal and --max-loss: the amounts of a
// run, each below the largest amount whose cents a double holds through the
// run's sums.

#ifndef ORVANTA_CLI_AMOUNTS_H_
#define ORVANTA_CLI_AMOUNTS_H_

#include <CLI/CLI.hpp>

#include "cli/json_answer.h"

namespace orvanta::cli {

struct Amounts {
  double base_unit = 0;
  double initial_balance = 0;
  double goal = 0;
  double max_loss = 0;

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
// kLargestCentsAmount either side of zero: "a double cannot hold the cents of 1e16 ...".
// Infinities pass (no goal, no loss limit), NaN is the run's to refuse.
extern const CLI::Validator kAmount;

// Refuses, as a usage error (CLI::ValidationError), a run whose balance
// would reach kLargestCentsAmount on its way to the goal or down to its loss
// floor (initial_balance + goal, initial_balance - max_loss), though each
// amount alone is below it.
void check_balance_range(double initial_balance, double goal, double max_loss);

}  // namespace orvanta::cli

#endif  // ORVANTA_CLI_AMOUNTS_H_
