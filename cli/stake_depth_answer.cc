/*
 * Shows a ready StakeDepth as a table or as JSON, and registers the flag that asks for it. For the
 * table the levels are measured first, as formatted text, and printed afterwards; both steps must
 * format with the same `full`, or a text could outgrow its column. Chances are held as fractions
 * and shown in percent. The table may fold its last levels into one line, while the JSON lists
 * each of them.
 */
#include "cli/stake_depth_answer.h"

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <string>

#include "cli/amount_format.h"

namespace orvanta::cli {

void add_depth_option(CLI::App& command, bool& depth, CLI::Option* prog) {
  command
      .add_flag("--depth", depth,
                "How deep the losing runs go: the chance that the stake ever reaches each level, "
                "with its largest stake and the balance that stake needs, and the expected "
                "longest run of rounds lost in a row, exactly (needs --prog)")
      ->needs(prog);
}

void print_stake_depth(const StakeDepth& depth, bool full) {
  std::cout << "depth of the losing runs:\n";
  if (depth.levels.empty()) {
    std::cout << "no round is played\n";
    return;
  }
  std::size_t stake_width = 13;    // "largest stake"
  std::size_t balance_width = 14;  // "balance needed"
  for (const LevelReach& level : depth.levels) {
    stake_width = std::max(stake_width, format_amount(level.largest_stake, full).size());
    balance_width = std::max(balance_width, format_amount(level.balance_needed, full).size());
  }
  const std::string chance_head = "reached";
  // Six places hold "100.00"; the heading is given two more because each row puts " %" after its
  // number.
  std::size_t chance_width = full ? 20 : 6;
  for (const LevelReach& level : depth.levels) {
    chance_width = std::max(chance_width, format_percent(level.chance, full).size());
  }
  std::printf("level  %*s  %*s  %*s\n", static_cast<int>(chance_width + 2), "reached",
              static_cast<int>(stake_width), "largest stake", static_cast<int>(balance_width),
              "balance needed");
  // Without --full-precision the levels that print as 0.00 % share a line,
  // with the largest stake among them.
  std::size_t shown = depth.levels.size();
  // The test is on the printed text, so it agrees with what a row would show. It walks back from
  // the end and stops at the first level that prints as more than 0.00, and the first level always
  // keeps its row.
  if (!full) {
    while (shown > 1 && format_percent(depth.levels[shown - 1].chance) == "0.00") --shown;
    // A single level left over gets its own row instead of a range of one: of 10 levels, shown = 9
    // becomes 10, while shown = 8 stays and folds levels 9 and 10.
    if (shown + 1 >= depth.levels.size()) shown = depth.levels.size();
  }
  for (std::size_t i = 0; i < shown; ++i) {
    const LevelReach& level = depth.levels[i];
    std::printf("%5lld  %*s %%  %*s  %*s\n", level.level, static_cast<int>(chance_width),
                format_percent(level.chance, full).c_str(), static_cast<int>(stake_width),
                format_amount(level.largest_stake, full).c_str(), static_cast<int>(balance_width),
                format_amount(level.balance_needed, full).c_str());
  }
  if (shown < depth.levels.size()) {
    const LevelReach* largest = &depth.levels[shown];
    for (std::size_t i = shown; i < depth.levels.size(); ++i) {
      // The pointer keeps stake and balance from the same level; on equal stakes the earlier level
      // stays.
      if (depth.levels[i].largest_stake > largest->largest_stake) largest = &depth.levels[i];
    }
    std::printf("levels %lld to %lld: below 0.005 %% each, at most %s (balance needed %s)\n",
                depth.levels[shown].level, depth.levels.back().level,
                format_amount(largest->largest_stake).c_str(),
                format_amount(largest->balance_needed).c_str());
  }
  // Pushes the printf rows out before std::cout writes the last line, which keeps their order even
  // if the two streams buffer separately.
  std::fflush(stdout);
  std::cout << "expected longest losing run: "
            << format_amount(depth.expected_longest_losing_run, full) << " rounds in a row\n";
}

Json stake_depth_json(const StakeDepth& depth) {
  Json levels = Json::array();
  for (const LevelReach& level : depth.levels) {
    levels.push_back({{"level", level.level},
                      {"reached", 100 * level.chance},
                      {"largest_stake", json_number(level.largest_stake)},
                      {"balance_needed", json_number(level.balance_needed)}});
  }
  Json runs = Json::array();
  for (const double chance : depth.losing_runs) runs.push_back(100 * chance);
  return {{"levels", levels},
          {"losing_runs", runs},
          {"expected_longest_losing_run", json_number(depth.expected_longest_losing_run)},
          {"states", depth.states}};
}

}  // namespace orvanta::cli
