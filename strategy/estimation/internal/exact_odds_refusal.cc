/*
 * Turns a state count past its limit into a TooManyStates exception whose text suggests run
 * settings that would fit. One check compares a lower bound with the limit and returns when it
 * fits; the other two functions always throw. The refusal during the work extrapolates from the
 * states already found, and so needs a meaningful share of the way covered. Nothing is stored
 * between calls.
 */
#include "strategy/estimation/internal/exact_odds_refusal.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "strategy/estimation/state_count_floor.h"
#include "strategy/rules/errors.h"

namespace orvanta::estimation_internal {

void refuse_unless_floor_fits(const RunLimits& limits, std::uint64_t max_states) {
  const double floor = state_count_floor(limits);
  // A floor equal to the limit passes, since only a strictly larger one proves the run too big.
  if (!(floor > static_cast<double>(max_states))) return;
  const std::string limit = std::to_string(max_states);
  // Tested before the infinite floor below, so a run lacking both a loss limit and a reachable
  // goal is told about the loss limit.
  if (limits.max_loss == HUGE_VAL) {
    throw TooManyStates(
        "exact odds refused: without a loss limit the run has unbounded states (balance, "
        "high-water mark, level), more than the state limit of " +
        limit + "; a finite loss limit is needed");
  }
  if (floor == HUGE_VAL) {
    throw TooManyStates(
        "exact odds refused: with a goal that is never reached the run has unbounded states "
        "(balance, high-water mark, level), more than the state limit of " +
        limit + "; a finite goal is needed");
  }
  char count[64];
  std::snprintf(count, sizeof count, "%.3g", floor);
  char needed[64];
  // Rounded up and written in full, since this is a limit to set: a floor of 1234.2 shows as
  // 1.23e+03 in `count` but 1235 here.
  std::snprintf(needed, sizeof needed, "%.0f", std::ceil(floor));
  const bool first_series =
      state_count_floor_of_series(limits, 1) > static_cast<double>(max_states);
  throw TooManyStates(
      "exact odds refused: the run has more than " + limit +
      " states (balance, high-water mark, level), the state limit: at "
      "least " +
      count + (first_series ? " within its first series already" : "") +
      ", counted before the work; what would fit: a state limit of at "
      "least " +
      needed + (first_series ? ", or a smaller loss limit" : ", or a smaller goal or loss limit") +
      ", or a larger base unit");
}

void refuse_too_many_states(const RunLimits& limits, std::uint64_t max_states, std::uint64_t states,
                            double share, bool first_series) {
  std::string message = "exact odds refused: the run has more than " + std::to_string(max_states) +
                        " states (balance, high-water mark, level), the state limit";
  // A share near 0 would make the divisor of the estimate vanish, so no figures are given.
  if (first_series || share < 1e-3) {
    message +=
        ", within its first series already; a smaller loss limit or a larger base unit "
        "would fit";
    throw TooManyStates(message);
  }
  // The marks are explored from the lowest up, at a roughly even density,
  // and a series holds about as many states as its mark lies above the loss
  // floor. So the states of the marks up to a share x of the goal G grow as
  // d x G + (x G)^2 / 2, with d the loss limit.
  const double d = limits.max_loss;
  const double g = limits.goal;
  const auto weight = [](double loss, double goal) { return loss * goal + goal * goal / 2; };
  // With d = g = 100, share 0.5 and 1000 states found, the weights are 15000 and 6250, giving 2400
  // states.
  const double estimate = static_cast<double>(states) * weight(d, g) / weight(d, share * g);
  // What fits, with a tenth to spare.
  const double room = 0.9 * static_cast<double>(max_states) / estimate * weight(d, g);
  // The positive root of G^2 / 2 + d G = room. Continuing the example with a limit of 1000, room
  // is 5625 and the goal about 45.77.
  const double fitting_goal = -d + std::sqrt(d * d + 2 * room);
  // The same equation solved for d with the goal kept: (5625 - 5000) / 100 = 6.25.
  const double fitting_loss = (room - g * g / 2) / g;
  char text[400];
  int length = std::snprintf(text, sizeof text,
                             " (about %.3g states in all, estimated from %.1f%% of the way "
                             "to the target); what would fit: a state limit of about %.3g, "
                             "or a goal of about %.2f",
                             estimate, 100 * share, 1.1 * estimate, fitting_goal);
  // A fitting loss of zero or less means the goal alone fills the room, so no loss limit is
  // suggested.
  if (fitting_loss > 0 && length > 0) {
    std::snprintf(text + length, sizeof text - static_cast<std::size_t>(length),
                  ", or a loss limit of about %.2f", fitting_loss);
  }
  message += text;
  message += ", or a larger base unit";
  throw TooManyStates(message);
}

void refuse_beyond_levels_in_range() {
  throw TooManyStates(
      "exact odds refused: the run reaches level " + std::to_string(kLevelsInRange) +
      ", beyond which its stakes cannot be worked out (a larger base unit would fit)");
}

}  // namespace orvanta::estimation_internal
