/*
 * Works out how well a run with the given amounts could do at best, and renders the answer as text
 * or JSON. ceiling_figures runs two solvers over the thread pool and asks for the fair bound
 * directly. A solver that declines its input leaves a reason in place of a ceiling, so the
 * formatters test which of the two they hold before reading any figure.
 */
#include "cli/ceiling_figures.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <stdexcept>
#include <string>
#include <string_view>

#include "cli/amount_format.h"
#include "cli/pool_for_each.h"
#include "strategy/rules/errors.h"

namespace orvanta::cli {

namespace {

using SolveFn = Ceiling (*)(const CeilingAmounts&, const CeilingOptions&);

// The two kinds of refusal caught here become text, so one solver's refusal leaves the other
// figure usable. Any other exception passes on to the caller.
CeilingFigure figure_of(SolveFn solve, const CeilingAmounts& amounts,
                        const CeilingOptions& options) {
  CeilingFigure figure;
  try {
    figure.ceiling = solve(amounts, options);
  } catch (const TooManyStates& refusal) {
    figure.refusal = refusal.what();
  } catch (const std::invalid_argument& refusal) {
    figure.refusal = refusal.what();
  }
  return figure;
}

// The expected count is a computed double, so 0.9999999999 still counts as one round.
bool one_round(const Ceiling& ceiling) { return std::abs(ceiling.expected_rounds - 1) < 1e-9; }

// What follows the chance: the first stake, and the rounds unless one.
std::string stake_text(const Ceiling& ceiling, const std::string& stake, bool full) {
  // A first stake of zero means that no spin is played. The chance tells the two causes apart: 1
  // or more when the goal is already reached, less when no stake fits.
  if (ceiling.first_stake == 0) {
    return ceiling.chance >= 1 ? "the goal is met before the first spin"
                               : "no stake fits: no round can be played";
  }
  if (one_round(ceiling)) return stake + " in one spin";
  return "first " + stake + ", " + format_amount(ceiling.expected_rounds, full) +
         " spins on average";
}

// "on a corner", "on even money", "straight up".
std::string on_bet(std::string_view bet) {
  if (bet == "straight up") return " straight up";
  if (bet == "even money") return " on even money";
  return " on a " + std::string(bet);
}

std::string figure_text(const CeilingFigure& figure, bool full, bool per_street) {
  if (!figure.ceiling) {
    // The prefix is cut so that "ceiling refused: x" reads "refused: x" and does not say it twice.
    constexpr std::string_view kRefused = "ceiling refused: ";
    if (figure.refusal.starts_with(kRefused)) {
      return "refused: " + figure.refusal.substr(kRefused.size());
    }
    return "not worked out: " + figure.refusal;
  }
  const Ceiling& c = *figure.ceiling;
  const std::string stake =
      format_amount(c.first_stake, full) + (per_street ? " per street" : on_bet(c.first_bet));
  return format_percent(c.chance, full) + " % (" + stake_text(c, stake, full) + ")";
}

Json figure_json(const CeilingFigure& figure) {
  if (!figure.ceiling) return {{"refused", figure.refusal}};
  const Ceiling& c = *figure.ceiling;
  // The chance is a fraction, scaled here to percent: 0.25 becomes 25. An empty bet name becomes
  // null.
  return {{"won", 100 * c.chance},
          {"first_stake", json_number(c.first_stake)},
          {"first_bet", c.first_bet.empty() ? Json() : Json(std::string(c.first_bet))},
          {"expected_loss", json_number(c.expected_loss)},
          {"expected_rounds", json_number(c.expected_rounds)},
          {"states", c.states}};
}

}  // namespace

CeilingFigures ceiling_figures(const CeilingAmounts& amounts, std::uint64_t max_states,
                               parallel::ThreadPool& pool) {
  CeilingOptions options;
  // A caller can lower the limit on states but not raise it past the default.
  options.max_states = std::min(max_states, kDefaultCeilingMaxStates);
  options.for_each = pool_for_each(pool);
  // Both solvers get the same options, so the limit holds for each solve separately, not for their
  // sum.
  return {figure_of(ceiling_on_ten_streets, amounts, options),
          figure_of(ceiling_on_any_bet, amounts, options),
          fair_bound(amounts.initial_balance, amounts.goal, amounts.max_loss)};
}

std::string ten_streets_text(const CeilingFigure& figure, bool full) {
  return figure_text(figure, full, true);
}

std::string any_bet_text(const CeilingFigure& figure, bool full) {
  return figure_text(figure, full, false);
}

void print_ceiling_lines(const CeilingFigures& figures, bool full) {
  std::cout << "the best any staking of these ten streets can do: "
            << ten_streets_text(figures.ten_streets, full) << '\n'
            << "the best any staking of any one bet can do: " << any_bet_text(figures.any_bet, full)
            << '\n'
            << "a fair game would give: " << format_percent(figures.fair_bound, full)
            << " % ((balance - floor) / (target - floor))\n";
}

Json ceiling_json(const CeilingFigures& figures) {
  return {{"ten_streets", figure_json(figures.ten_streets)},
          {"any_bet", figure_json(figures.any_bet)},
          {"fair_bound", 100 * figures.fair_bound}};
}

}  // namespace orvanta::cli
