// The ranking of `orvanta advise`: every chip of a table with every prog
// from 2 to 8 in both modes, by the exact chance that a live run reaches its
// goal.

#ifndef ORVANTA_CLI_ADVISE_RANKING_H_
#define ORVANTA_CLI_ADVISE_RANKING_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli/amounts.h"
#include "cli/ceiling_figures.h"
#include "cli/output_options.h"
#include "cli/table_choice.h"
#include "cli/threads_option.h"
#include "strategy/estimation/exact_odds.h"
#include "strategy/estimation/live_odds.h"

namespace orvanta::cli {

struct AdviseOptions {
  Amounts amounts;
  TableChoice choice;
  ThreadsOption threads;
  OutputOptions output;
  std::uint64_t max_states = kDefaultMaxStates;  // as odds and optimal-base-unit
  std::optional<long long> prog;                 // --prog: that prog alone
  std::optional<std::string> mode;               // --mode: that mode alone
};

struct Choice {
  double base_unit;
  long long prog;
  std::string mode;
  LiveOdds odds;
  // Why no round of its run can be played; empty when one can.
  std::string unplayable;
  std::size_t group = 0;  // its line among Advice::groups
};

// A choice whose run has more states than --max-states allows, and why.
struct Refusal {
  double base_unit;
  long long prog;
  std::string mode;
  std::string reason;
};

// Choices of one chip with the same figures as printed (in full precision:
// exactly the same), played in the same modes: one line of the table.
struct Group {
  std::vector<std::size_t> members;  // in Advice::choices, best first
  std::string progs;                 // "2 to 8", "3", "2, 4 to 8"
  std::string modes;                 // "Agressive", "Conservative", "both modes"
};

// The choices that fit, the playable ones best first and then those that
// cannot be played, their groups in that order, and the refused ones, in
// the table's order of chips, progs and modes.
// The ceilings on one chip of the table.
struct ChipCeiling {
  double base_unit;
  CeilingFigures figures;
};

struct Advice {
  std::vector<Choice> choices;
  std::vector<Group> groups;
  std::vector<Refusal> refused;
  std::vector<ChipCeiling> ceilings;  // by chip, in the table's order
};

// Every choice of the table's chips, progs 2 to 8 and both modes (or only
// the prog and the mode that `options` names), its exact odds worked out
// one after another on a pool of `options.threads`, the playable ones
// ranked by the chance of the goal (the cheaper first between equal
// chances) and grouped. Refuses the amounts as the live rule does
// before any work; a choice with more states than `options.max_states` is
// listed among the refused.
Advice rank_choices(const AdviseOptions& options);

}  // namespace orvanta::cli

#endif  // ORVANTA_CLI_ADVISE_RANKING_H_
