/*
 * Takes the money options of a command from typed text to checked doubles. kAmount judges the text
 * of one option, check_amounts then judges the values alone and together, and check_balance_range
 * bounds the two balances at which a run ends. The values live with the caller and the checks
 * refer to them; the loss limit is the one amount that a check may change. Refusals are thrown as
 * CLI errors that name the option, while a lowered loss limit is kept as a notice.
 */
#include "cli/amounts.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <utility>

#include "base/number_text.h"
#include "cli/amount_format.h"
#include "cli/notices.h"
#include "cli/usage_error.h"
#include "strategy/estimation/stake_ladder.h"
#include "strategy/rules/bet_sizing.h"
#include "strategy/rules/errors.h"
#include "strategy/rules/live_money.h"
#include "strategy/rules/money.h"

namespace orvanta::cli {

namespace {

// Where kLargestCentsAmount is told: "35184372088832 (2^45)".
std::string largest_cents_text() {
  // The cast to an integer keeps std::to_string from adding six decimals to the double.
  return std::to_string(static_cast<long long>(kLargestCentsAmount)) + " (2^45)";
}

// `message` with each name of an amount of the rule ("base_unit") as its
// option is typed ("--base-unit").
std::string with_option_names(std::string message) {
  // Hyphen and underscore count as name letters, so a name inside a longer word or one already
  // typed as "--goal" is left alone.
  const auto is_name_letter = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
  };
  for (const std::string name : {"base_unit", "initial_balance", "goal", "max_loss", "prog"}) {
    std::string option = "--" + name;
    std::replace(option.begin(), option.end(), '_', '-');
    for (std::size_t at = message.find(name); at != std::string::npos;
         at = message.find(name, at)) {
      const std::size_t end = at + name.size();
      if ((at > 0 && is_name_letter(message[at - 1])) ||
          (end < message.size() && is_name_letter(message[end]))) {
        at = end;
        continue;
      }
      message.replace(at, name.size(), option);
      // Goes on after the inserted option, since "--goal" contains "goal" and would be found
      // again.
      at += option.size();
    }
  }
  return message;
}

}  // namespace

// Only std::invalid_argument is turned into a usage error; anything else that `check` throws
// passes through unchanged.
void refuse_as_usage_error(const std::function<void()>& check) {
  try {
    check();
  } catch (const std::invalid_argument& error) {
    throw CLI::ValidationError(with_option_names(error.what()));
  }
}

double loss_limit_within_balance(double initial_balance, double max_loss) {
  // Both sides are rounded before they are compared, so with a balance of 100 a limit of 100.004
  // stays as it is, while 150 becomes 100. A balance that is not finite leaves the limit
  // untouched.
  if (!std::isfinite(initial_balance) || !(round2(max_loss) > round2(initial_balance))) {
    return max_loss;
  }
  return initial_balance;
}

std::optional<std::string> loss_limit_notice(double initial_balance, double max_loss) {
  const double taken = loss_limit_within_balance(initial_balance, max_loss);
  if (taken == max_loss) return std::nullopt;
  return "orvanta: the loss limit " + told_amount(max_loss) + " is more than the balance " +
         told_amount(initial_balance) +
         ": a run can lose the balance and no more, so the loss limit is taken as " +
         told_amount(taken) + ", a floor of zero";
}

namespace {

// The value of the amount option `name` as typed, or, for an amount that a
// record gave (the option not given), the amount as a notice tells it.
std::string typed_amount(const CLI::App& command, const char* name, double value) {
  const CLI::Option* option = command.get_option_no_throw(name);
  // When an option has several results the last one is quoted, in the user's own spelling.
  if (option != nullptr && !option->results().empty()) return option->results().back();
  return told_amount(value);
}

// "--name: must be `wanted`, not 'typed'`why`", as a usage error.
[[noreturn]] void refuse_amount(const CLI::App& command, const char* name, double value,
                                const std::string& wanted, const std::string& why = "") {
  throw CLI::ValidationError(
      name, "must be " + wanted + ", not '" + typed_amount(command, name, value) + "'" + why);
}

}  // namespace

// A null `base_unit` means that the command has no such amount, and its checks are skipped.
// `max_loss` is both read and written: on return it may have been lowered to the balance.
void check_amounts(const CLI::App& command, const double* base_unit, const double& initial_balance,
                   const double& goal, double& max_loss) {
  // Each amount alone first, in the order of the help, then the two that
  // end a run together, all before the loss limit is taken as the balance:
  // a refusal names what was typed.
  if (base_unit != nullptr && std::isnan(*base_unit)) {
    refuse_amount(command, "--base-unit", *base_unit, "a number");
  }
  // NaN also fails the test for above zero, so it has to be refused before this for its own
  // message to be told.
  if (base_unit != nullptr && (!(*base_unit > 0) || !std::isfinite(*base_unit))) {
    refuse_amount(command, "--base-unit", *base_unit, "a finite amount above zero");
  }
  if (std::isnan(initial_balance)) {
    refuse_amount(command, "--initial-balance", initial_balance, "a number");
  }
  if (!std::isfinite(initial_balance)) {
    refuse_amount(command, "--initial-balance", initial_balance, "a finite amount");
  }
  if (initial_balance < 0) {
    refuse_amount(command, "--initial-balance", initial_balance, "an amount of zero or more",
                  ": a run starts with what it can lose");
  }
  if (std::isnan(goal)) refuse_amount(command, "--goal", goal, "a number");
  if (std::isnan(max_loss)) refuse_amount(command, "--max-loss", max_loss, "a number");
  // The live rule applies where --prog is given or has a default.
  const CLI::Option* prog = command.get_option_no_throw("--prog");
  const bool live_rule = prog != nullptr && (prog->count() > 0 || !prog->get_default_str().empty());
  // An amount such as 0.004 is above zero and passed the earlier check, yet it rounds to 0.00 as a
  // stake.
  if (base_unit != nullptr && live_rule && !(round2(*base_unit) > 0)) {
    refuse_amount(command, "--base-unit", *base_unit,
                  "an amount that rounds to 0.01 or more per street",
                  ": the run would stake nothing and never end");
  }
  // The notice is made before the limit is overwritten, because it tells both: with a balance of
  // 200 and a limit of 500, it names 500 and the limit becomes 200. NaN was refused above; it
  // never equals itself and would look like a changed limit here.
  if (auto notice = loss_limit_notice(initial_balance, max_loss)) {
    max_loss = loss_limit_within_balance(initial_balance, max_loss);
    keep_notice(std::move(*notice));
  }
  // What the rule's own checks refuse beyond these, in its words.
  refuse_as_usage_error([&] {
    // These checks see the limit as lowered above, not as typed. The return below leaves only the
    // lambda, once the amounts that need no base unit are checked.
    check_run_amounts(initial_balance, goal, max_loss);
    if (base_unit == nullptr) return;
    checked_base_unit(*base_unit);
    if (live_rule) check_live_amounts(*base_unit, initial_balance, goal, max_loss);
  });
}

void add_amounts_check(CLI::App& command, const double* base_unit, const double& initial_balance,
                       const double& goal, double& max_loss) {
  // The check keeps references to the command and the amounts, so they must outlive it.
  add_usage_check(command, [&command, base_unit, &initial_balance, &goal, &max_loss] {
    const CLI::Option* repeat = command.get_option_no_throw("--repeat");
    // With --repeat given, the amounts are neither demanded nor checked here.
    if (repeat != nullptr && repeat->count() > 0) return;
    // An amount that is left out is missing, not a zero to refuse.
    for (const char* name : {"--base-unit", "--initial-balance", "--goal", "--max-loss"}) {
      // Comparing with a std::string compares the text; two char pointers would compare addresses.
      if (base_unit == nullptr && name == std::string("--base-unit")) continue;
      const CLI::Option* option = command.get_option_no_throw(name);
      if (option != nullptr && option->count() == 0) throw CLI::RequiredError(name);
    }
    check_amounts(command, base_unit, initial_balance, goal, max_loss);
  });
}

// A CLI validator accepts by returning an empty string; other text is the refusal.
const CLI::Validator kAmount(
    [](std::string& text) -> std::string {
      if (text.empty()) return "must be an amount, not empty";
      char* end = nullptr;
      const double value = std::strtod(text.c_str(), &end);
      // strtod stops at the first character it cannot read, so "12abc" ends early and is refused
      // whole.
      if (end != text.c_str() + text.size()) return "must be an amount, not '" + text + "'";
      // inf and nan pass here because this validator does not know its option; check_amounts
      // decides which amounts may be infinite.
      if (!std::isfinite(value)) return {};
      // The bound itself is refused: 35184372088831 passes, 35184372088832 does not.
      if (std::fabs(value) < kLargestCentsAmount) return {};
      return "must be below " + largest_cents_text() + " either side of zero, not '" + text +
             "': a double cannot hold the cents of a larger amount";
    },
    "", "AMOUNT");

// Amounts that each pass kAmount can still leave the range together: a balance of 3e13 with a goal
// of 1e13 ends at 4e13, beyond 2^45.
void check_balance_range(double initial_balance, double goal, double max_loss) {
  const auto check = [&](const char* option, const char* sum, double balance) {
    // An infinite goal or loss limit gives no balance to hold in cents, so it is let through.
    if (!std::isfinite(balance) || std::fabs(balance) < kLargestCentsAmount) return;
    throw CLI::ValidationError(option, std::string("must keep ") + sum + " below " +
                                           largest_cents_text() + " either side of zero, not " +
                                           told_amount(balance) +
                                           ": a double cannot hold the cents of a larger "
                                           "balance");
  };
  check("--goal", "the initial balance + goal", initial_balance + goal);
  check("--max-loss", "the initial balance - loss limit", initial_balance - max_loss);
}

void Amounts::check_balance_range() const {
  // The qualifier is needed because the member function hides the free one of the same name.
  cli::check_balance_range(initial_balance, goal, max_loss);
}

// The options write straight into this object, and the check registered last refers to it, so it
// must stay in place until the command has been parsed.
void Amounts::add_to(CLI::App& command, bool with_base_unit) {
  if (with_base_unit) {
    command.add_option("--base-unit", base_unit, "Chip value staked per street at level 1")
        ->required()
        ->check(kAmount);
  }
  command.add_option("--initial-balance", initial_balance, "Balance at the start of a run")
      ->required()
      ->check(kAmount);
  command.add_option("--goal", goal, "Profit at which a run has succeeded; inf: never reached")
      ->required()
      ->check(kAmount);
  command
      .add_option("--max-loss", max_loss,
                  "Loss limit of a run; one beyond the initial balance (inf among them) is the "
                  "balance: a run loses at most its balance")
      ->required()
      ->check(kAmount);
  add_amounts_check(command, with_base_unit ? &base_unit : nullptr, initial_balance, goal,
                    max_loss);
}

// After check_amounts has run on this object, max_loss is the limit as taken, which may be lower
// than the one typed.
Json Amounts::to_json(bool with_base_unit) const {
  Json inputs = Json::object();
  if (with_base_unit) inputs["base_unit"] = json_number(base_unit);
  inputs["initial_balance"] = json_number(initial_balance);
  inputs["goal"] = json_number(goal);
  inputs["max_loss"] = json_number(max_loss);
  return inputs;
}

}  // namespace orvanta::cli
