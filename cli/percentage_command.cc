// orvanta percentage: the success percentage of kRepetitions simulated runs
// on the embedded host's wheel, or with --prog of live runs of the money
// path, with its Wilson interval as a notice.

#include <iostream>
#include <memory>

#include "cli/amount_format.h"
#include "cli/amounts.h"
#include "cli/commands.h"
#include "cli/json_answer.h"
#include "cli/live_rule_options.h"
#include "cli/notices.h"
#include "cli/output_options.h"
#include "cli/sampled_interval.h"
#include "cli/threads_option.h"
#include "cli/wheel_options.h"
#include "parallel/estimates.h"
#include "parallel/thread_pool.h"
#include "strategy/estimation/success_percentage.h"

namespace orvanta::cli {

namespace {

// The percentage of the amounts' runs on the chosen wheel. Given pockets are
// one sequence, played run after run; a seed gives every run its own
// stream, spread over the threads.
void print_percentage(const Amounts& amounts, const WheelOptions& wheel, unsigned threads,
                      const OutputOptions& output) {
  double percentage = 0;
  const auto seed = wheel.with_seed(
      [&](std::uint64_t chosen) {
        parallel::ThreadPool pool(threads);
        percentage =
            parallel::success_percentage(pool, chosen, notice_console(), amounts.base_unit,
                                         amounts.initial_balance, amounts.goal, amounts.max_loss);
      },
      [&](wheel::ScriptedSpins& source) {
        percentage = Orvanta_Percentage(source, notice_console(), amounts.base_unit,
                                        amounts.initial_balance, amounts.goal, amounts.max_loss);
      });
  if (output.json) {
    Json inputs = amounts.to_json();
    wheel.add_json(inputs);
    print_json({{"command", "percentage"},
                {"inputs", inputs},
                {"seed", WheelOptions::seed_json(seed)},
                {"answer", percentage},
                {"interval", interval_json(percentage)}});
    return;
  }
  std::cerr << "orvanta: " << interval_line(percentage) << '\n';
  std::cout << format_percentage(percentage, output.full_precision) << '\n';
}

}  // namespace

void add_percentage_command(CLI::App& app, Action& run) {
  auto* command =
      app.add_subcommand("percentage", "Estimate the success percentage of 10000 simulated runs");
  auto amounts = std::make_shared<Amounts>();
  auto wheel = std::make_shared<WheelOptions>();
  auto threads = std::make_shared<ThreadsOption>();
  auto output = std::make_shared<OutputOptions>();
  amounts->add_to(*command, true);
  wheel->add_to(*command);
  auto live = std::make_shared<LiveRuleOptions>();
  live->add_to(*command);
  live->choice.add_chip_check(*command, amounts->base_unit, command->get_option("--prog"));
  threads->add_to(*command);
  output->add_to(*command);
  command->callback([=, &run] {
    amounts->check_balance_range();
    run = [=] {
      if (live->prog) return print_live_percentage(*live, *amounts, *wheel, *output);
      print_percentage(*amounts, *wheel, threads->threads, *output);
    };
  });
}

}  // namespace orvanta::cli
