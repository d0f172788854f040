/*
 * Runs two exact computations, one for a run's limits and one for the live rule, and turns their
 * progress reports into lines on stderr. Each entry point builds its options and a function that
 * words a report, then hands the work to with_progress_line, which owns the line and the latest
 * report. The answer comes back unchanged, and an exception goes on to the caller.
 */
#include "cli/odds_with_progress.h"

#include <cmath>
#include <iostream>
#include <string>

#include "cli/pool_for_each.h"
#include "cli/progress_line.h"

namespace orvanta::cli {

namespace {

// The answer of `work`, which takes the function that reports its progress;
// `describe` makes the latest report a line. A redrawn line is cleared on
// the way out, a refusal included.
template <class Progress, class Describe, class Work>
auto with_progress_line(const Describe& describe, const Work& work) {
  ProgressLine line(std::cerr, standard_error_display());
  Progress last{};  // the latest report, for the last line of a log
  const auto text = [&] { return describe(last); };
  // Each report is kept whether or not the line draws it, so that finish words the last one
  // received. The text goes over as a function, which reads `last` when it is called.
  const auto show = [&](const Progress& progress) {
    last = progress;
    line.show(text);
  };
  auto answer = work(show);
  line.finish(text);
  return answer;
}

}  // namespace

ExactOdds exact_odds_with_progress(const RunLimits& limits, std::uint64_t max_states,
                                   const std::string& what, parallel::ThreadPool& pool) {
  const auto describe = [&](const ExactOddsProgress& last) {
    std::string doing;
    if (last.phase == ExactOddsProgress::Phase::kExploring) {
      doing = "exploring: " + std::to_string(last.states) + " states, " +
              std::to_string(std::lround(100 * last.covered)) + "% of the way to the target";
    } else {
      doing = "solving: " + std::to_string(last.series_done) + " of " +
              std::to_string(last.series_total) + " series, " + std::to_string(last.states) +
              " states";
    }
    // With `what` as "base unit 5.00", a line reads "orvanta: exact odds of base unit 5.00:
    // solving: 3 of 8 series, 1200 states"; an empty name drops the " of ".
    return "orvanta: exact odds" + (what.empty() ? "" : " of " + what) + ": " + doing;
  };
  ExactOddsOptions options;
  options.max_states = max_states;
  options.for_each = pool_for_each(pool);
  // The progress type is named here because the compiler cannot deduce it from the two arguments.
  return with_progress_line<ExactOddsProgress>(
      describe, [&](const auto& show) { return exact_odds(limits, options, show); });
}

LiveOdds live_odds_with_progress(const LiveMoneyRule& rule, std::uint64_t max_states,
                                 parallel::ThreadPool& pool, bool final_balances) {
  const auto describe = [](const LiveOddsProgress& last) {
    return "orvanta: exact odds of the live rule: solving: " + std::to_string(last.series_done) +
           " of " + std::to_string(last.series_total) + " series, " + std::to_string(last.states) +
           " states";
  };
  LiveOddsOptions options;
  options.max_states = max_states;
  options.for_each = pool_for_each(pool);
  options.final_balances = final_balances;
  return with_progress_line<LiveOddsProgress>(
      describe, [&](const auto& show) { return live_odds(rule, options, show); });
}

}  // namespace orvanta::cli
