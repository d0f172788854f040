// A simulated run with arbitrary amounts and spins: the run counted in whole
// cents where that is exact, the run with the rounding of every debit, and
// the rule played step by step must agree on the answer and on the spins
// drawn, or refuse the same amounts. The exact odds of the same amounts,
// under a small state limit, must end in an answer or a refusal, and never
// find fewer states than the count made before the work promised.
//
// Input: one control byte, then the four amounts (base_unit,
// initial_balance, goal, max_loss), each either 8 bytes of a raw double
// (its bit of the control byte set: NaN, infinities and extremes included)
// or 4 bytes of a signed count of hundredths (ten-thousandths for the base
// unit), then the pockets, one byte each (modulo 37). The run ends at the
// latest when the pockets run out.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "fuzz/run_amounts.h"
#include "strategy/estimation/exact_odds.h"
#include "strategy/estimation/simulated_run.h"
#include "strategy/estimation/state_count_floor.h"
#include "strategy/rules/bet_sizing.h"
#include "strategy/rules/money.h"

namespace {

struct OutOfSpins {};

class InputSpins {
 public:
  InputSpins(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  double spin_wheel() {
    if (drawn_ == size_) throw OutOfSpins{};
    return data_[drawn_++] % 37;
  }

  std::size_t drawn() const { return drawn_; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t drawn_ = 0;
};

struct Outcome {
  bool ran_out;
  bool reached_goal;
  std::size_t drawn;

  bool operator==(const Outcome&) const = default;
};

template <class Play>
Outcome outcome_of(const std::uint8_t* pockets, std::size_t count, Play&& play) {
  InputSpins spins(pockets, count);
  try {
    const bool reached = play(spins);
    return {false, reached, spins.drawn()};
  } catch (const OutOfSpins&) {
    return {true, false, spins.drawn()};
  }
}

// The rule, step by step, asking find_bet_amount for every test, stake and
// credit.
bool play_by_the_rule(InputSpins& spins, double base_unit, double initial_balance_in,
                      double goal_in, double max_loss_in) {
  using orvanta::round2;
  const double initial_balance = round2(initial_balance_in);
  const double max_loss = round2(max_loss_in);
  const double goal = round2(goal_in);
  double balance = initial_balance;
  double initial_balance_1 = initial_balance;
  double Level = 1;
  const auto stake = [&] {
    return orvanta::find_bet_amount(Level, 3, base_unit, "Agressive", balance, initial_balance_1);
  };
  for (;;) {
    const double N = stake();
    const bool stakeable = std::isfinite(round2((12 * N) / 10));
    if (!(stakeable && balance >= (initial_balance - max_loss) + N &&
          balance < initial_balance + goal)) {
      break;
    }
    const double result = spins.spin_wheel();
    balance = round2(balance - stake());
    if (4 <= result && result <= 33) {
      balance = balance + round2((12 * stake()) / 10);
      if (balance > initial_balance_1) {
        Level = 1;
        initial_balance_1 = balance;
      }
    } else {
      Level = Level + 1;
    }
  }
  return balance >= initial_balance + goal;
}

// Whether RunLimits should refuse these amounts.
bool refused(double base_unit, double initial_balance, double goal, double max_loss) {
  return std::isnan(base_unit) || std::isnan(initial_balance) || std::isnan(goal) ||
         std::isnan(max_loss) || !(base_unit > 0) || std::isinf(base_unit) ||
         std::isinf(initial_balance) || (goal == HUGE_VAL && max_loss == HUGE_VAL);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::optional<orvanta::fuzzing::RunAmounts> input =
      orvanta::fuzzing::read_run_amounts(data, size);
  if (!input) return -1;
  const std::uint8_t control = input->control;
  const double(&amounts)[4] = input->amounts;
  orvanta::fuzzing::Reader& reader = input->rest;
  const double base_unit = amounts[0];
  const double initial_balance = amounts[1];
  const double goal = amounts[2];
  const double max_loss = amounts[3];
  const std::uint8_t* pockets = reader.rest();
  const std::size_t count = reader.rest_size();

  const Outcome by_the_rule = outcome_of(pockets, count, [&](InputSpins& spins) {
    return play_by_the_rule(spins, base_unit, initial_balance, goal, max_loss);
  });
  try {
    const orvanta::RunLimits limits(base_unit, initial_balance, goal, max_loss);
    if (refused(base_unit, initial_balance, goal, max_loss)) std::abort();
    orvanta::StakeLadder ladder(limits);
    const Outcome fast = outcome_of(pockets, count, [&](InputSpins& spins) {
      return orvanta::play_simulated_run(spins, limits, ladder);
    });
    const Outcome rounding = outcome_of(pockets, count, [&](InputSpins& spins) {
      return orvanta::play_simulated_run_rounding(spins, limits, ladder);
    });
    if (!(fast == rounding) || !(fast == by_the_rule)) std::abort();
  } catch (const std::invalid_argument&) {
    if (!refused(base_unit, initial_balance, goal, max_loss)) std::abort();
    return 0;
  }

  // The exact odds under a small limit: an answer, or a refusal. A run
  // whose losses can climb past the level whose factor 2 ** (Level - 2) a
  // double holds (a tiny base unit under a huge loss limit) is refused with
  // the overflow of that factor, as the rule itself raises it there.
  if ((control & 0x10) != 0) {
    orvanta::ExactOddsOptions options;
    options.max_states = 4000;
    const orvanta::RunLimits limits(base_unit, initial_balance, goal, max_loss);
    try {
      const double floor = orvanta::state_count_floor(limits);
      const orvanta::ExactOdds odds = orvanta::exact_odds(limits, options);
      if (floor > static_cast<double>(odds.states)) std::abort();
      if (!(odds.goal_probability >= 0 && odds.goal_probability <= 1 + 1e-9)) std::abort();
    } catch (const std::length_error&) {
    } catch (const std::overflow_error&) {
    }
  }
  return 0;
}
