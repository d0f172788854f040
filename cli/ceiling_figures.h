// The ceilings beside a rule's own figures, as `orvanta odds`, `advise` and
// the run report show them: the best chance that any staking of the ten
// streets, and of any one bet of the wheel, could reach with the same
// amounts, each with its first stake, and the fair game's bound
// (strategy/estimation/ceiling.h).

#ifndef ORVANTA_CLI_CEILING_FIGURES_H_
#define ORVANTA_CLI_CEILING_FIGURES_H_

#include <cstdint>
#include <optional>
#include <string>

#include "cli/json_answer.h"
#include "parallel/thread_pool.h"
#include "strategy/estimation/ceiling.h"

namespace orvanta::cli {

// One ceiling, or why it was not worked out (a base unit that is not whole
// cents, more states than the limit).
struct CeilingFigure {
  std::optional<Ceiling> ceiling;
  std::string refusal;
};

struct CeilingFigures {
  CeilingFigure ten_streets;
  CeilingFigure any_bet;
  double fair_bound;
};

// The ceilings of a run with these amounts, on `pool`, each refused past
// `max_states` balance states (at most kDefaultCeilingMaxStates).
CeilingFigures ceiling_figures(const CeilingAmounts& amounts, std::uint64_t max_states,
                               parallel::ThreadPool& pool);

// "81.08 % (50.00 per street in one spin)", "82.47 % (first 12.50 on a
// corner, 25.90 spins on average)", or "not worked out: ...".
std::string ten_streets_text(const CeilingFigure& figure, bool full);
std::string any_bet_text(const CeilingFigure& figure, bool full);

// The three lines of `orvanta odds`, after the rule's own figures, on
// standard output.
void print_ceiling_lines(const CeilingFigures& figures, bool full);

// The figures for a JSON answer, chances in percent: {"ten_streets": ...,
// "any_bet": ..., "fair_bound": ...}, each ceiling {"won", "first_stake",
// "first_bet", "expected_loss", "expected_rounds", "states"} or
// {"refused": reason}.
Json ceiling_json(const CeilingFigures& figures);

}  // namespace orvanta::cli

#endif  // ORVANTA_CLI_CEILING_FIGURES_H_
