// orvanta odds: the exact chance that a simulated run reaches its goal, with
// the expected loss, the expected number of spins and the largest stake.

#include "cli/odds_command.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <limits>
#include <memory>
#include <string>

#include "cli/common.h"
#include "cli/live_rule_options.h"
#include "strategy/estimation/success_percentage.h"
#include "strategy/estimation/wilson.h"

namespace orvanta::cli {

namespace {

// Progress lines appear only once the work has taken this long.
constexpr std::chrono::milliseconds kQuietFor{700};
constexpr std::chrono::milliseconds kEvery{250};

struct OddsOptions {
  Amounts amounts;
  ThreadsOption threads;
  std::uint64_t max_states = kDefaultMaxStates;
};

}  // namespace

ExactOdds exact_odds_with_progress(const RunLimits& limits, std::uint64_t max_states,
                                   const std::string& what, parallel::ThreadPool& pool) {
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  auto next = start + kQuietFor;
  bool shown = false;
  const auto show = [&](const ExactOddsProgress& progress) {
    const auto now = Clock::now();
    if (now < next) return;
    next = now + kEvery;
    shown = true;
    std::string line;
    if (progress.phase == ExactOddsProgress::Phase::kExploring) {
      line = "exploring: " + std::to_string(progress.states) + " states, " +
             std::to_string(std::lround(100 * progress.covered)) + "% of the way to the target";
    } else {
      line = "solving: " + std::to_string(progress.series_done) + " of " +
             std::to_string(progress.series_total) + " series, " + std::to_string(progress.states) +
             " states";
    }
    std::cerr << "\rorvanta: exact odds" << (what.empty() ? "" : " of " + what) << ": " << line
              << "\x1b[K" << std::flush;
  };
  ExactOddsOptions options;
  options.max_states = max_states;
  options.for_each = [&pool](std::size_t count, const std::function<void(std::size_t)>& task) {
    pool.for_each(count, task);
  };
  // The line is ended on the way out, a refusal included.
  struct EndLine {
    const bool& shown;
    ~EndLine() {
      if (shown) std::cerr << '\n';
    }
  } end_line{shown};
  return exact_odds(limits, options, show);
}

std::string format_percent(double chance) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4f", 100 * chance);
  return text;
}

std::string sampled_interval(double percentage) {
  const auto count = std::llround(percentage * kRepetitions / 100);
  const WilsonInterval interval = wilson_interval(count, kRepetitions, kZ95);
  char text[48];
  std::snprintf(text, sizeof text, "%.2f to %.2f", 100 * interval.low, 100 * interval.high);
  return text;
}

std::string interval_line(double percentage) {
  return "95% confidence interval: " + sampled_interval(percentage) + " (Wilson, " +
         std::to_string(kRepetitions) + " runs)";
}

void add_max_states_option(CLI::App& command, std::uint64_t& max_states, const std::string& help) {
  command.add_option("--max-states", max_states, help)
      ->capture_default_str()
      ->check(whole_number(1, std::numeric_limits<std::uint64_t>::max()));
}

void add_odds_command(CLI::App& app, Action& run) {
  auto* command = app.add_subcommand(
      "odds",
      "Work out exactly the chance that a simulated run reaches its goal on a fair single-zero "
      "wheel, with the expected loss and the expected number of spins: prints the chance in "
      "percent last");
  auto options = std::make_shared<OddsOptions>();
  options->amounts.add_to(*command);
  auto live = std::make_shared<LiveRuleOptions>();
  live->add_to(*command);
  add_max_states_option(*command, options->max_states,
                        "Refuse runs with more states (balance, high-water mark, level) than this");
  options->threads.add_to(*command);
  command->callback([=, &run] {
    run = [=] {
      if (live->prog) return print_live_odds(*live, options->amounts, options->max_states);
      const Amounts& amounts = options->amounts;
      const RunLimits limits(amounts.base_unit, amounts.initial_balance, amounts.goal,
                             amounts.max_loss);
      parallel::ThreadPool pool(options->threads.threads);
      const ExactOdds odds = exact_odds_with_progress(limits, options->max_states, "", pool);
      std::cout << "goal reached:              " << format_percent(odds.goal_probability) << " %\n"
                << "stopped by the loss floor: " << format_percent(odds.floor_probability) << " %\n"
                << "expected final balance:    " << format_amount(odds.expected_final_balance)
                << '\n'
                << "expected loss:             " << format_amount(odds.expected_loss) << '\n'
                << "expected spins:            " << format_amount(odds.expected_spins) << '\n'
                << "largest stake:             " << format_amount(odds.largest_stake);
      if (odds.largest_level > 0) std::cout << " (level " << odds.largest_level << ')';
      std::cout << '\n'
                << "states:                    " << odds.states << " in " << odds.series
                << " series\n"
                << format_amount(100 * odds.goal_probability) << '\n';
    };
  });
}

}  // namespace orvanta::cli
