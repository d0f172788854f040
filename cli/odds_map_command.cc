// orvanta odds-map: the exact chance that a live run reaches its goal over
// a grid of goals and loss limits, for one chip, prog and mode, drawn as an
// SVG heatmap with contour lines and each cell's figures. The cells are
// spread over the command's threads; a cell whose run has more states than
// --max-states is marked, and the others answered. A grid too large for
// figures in its cells gets a CSV listing of every cell beside the map.

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "base/number_text.h"
#include "cli/amount_format.h"
#include "cli/amounts.h"
#include "cli/commands.h"
#include "cli/file_failure.h"
#include "cli/goal_notice.h"
#include "cli/json_answer.h"
#include "cli/live_rule_options.h"
#include "cli/max_states_option.h"
#include "cli/notices.h"
#include "cli/output_options.h"
#include "cli/pictures/odds_map_svg.h"
#include "cli/progress_line.h"
#include "cli/table_choice.h"
#include "cli/threads_option.h"
#include "cli/whole_number.h"
#include "parallel/thread_pool.h"
#include "platform/regular_file.h"
#include "strategy/estimation/ceiling.h"
#include "strategy/estimation/exact_odds.h"
#include "strategy/estimation/live_odds.h"
#include "strategy/rules/errors.h"

namespace orvanta::cli {

namespace {

struct OddsMapOptions {
  double base_unit = 0;
  double initial_balance = 0;
  double most_goal = 0;
  double most_loss = 0;
  long long steps = 50;
  long long prog = 2;
  std::string mode = "Agressive";
  TableChoice choice;
  std::string out = "orvanta-odds-map.svg";
  std::uint64_t max_states = kDefaultMaxStates;  // as odds and optimal-base-unit
  bool ceiling = false;  // the ceiling on the ten streets instead of the rule
  ThreadsOption threads;
  OutputOptions output;
};

// The listing beside the map: its name with ".csv" for ".svg" (or added).
std::string listing_file(const std::string& out) {
  const std::filesystem::path path(out);
  if (path.extension() == ".svg")
    return std::filesystem::path(path).replace_extension(".csv").string();
  return out + ".csv";
}

// Every cell of the map as a CSV row, by loss limit and then goal: the
// chance in percent and the expected loss in full precision, nothing for a
// refused cell.
std::string listing_csv(const OddsMap& map) {
  std::string text = "max_loss,goal,won,expected_loss,refused\n";
  for (std::size_t r = 0; r < map.max_losses.size(); ++r) {
    for (std::size_t c = 0; c < map.goals.size(); ++c) {
      const OddsMapCell& cell = map.cells[r][c];
      text +=
          format_amount(map.max_losses[r], true) + ',' + format_amount(map.goals[c], true) + ',';
      text += cell.refused ? std::string(",,yes")
                           : format_percentage(100 * cell.chance, true) + ',' +
                                 format_amount(cell.expected_loss, true) + ",no";
      text += '\n';
    }
  }
  return text;
}

void write_file(const std::string& path, const std::string& text, const std::string& what) {
  // Whole or not at all: a new file renamed over the old one.
  try {
    platform::replace_whole_file(path, text);
  } catch (const std::exception& error) {
    throw std::runtime_error("--out " + path + ": cannot write the " + what + ": " +
                             file_failure_reason(error));
  }
}

// Proves before the work that the map can be written where --out says,
// without touching a map that is already there: only a regular file (or a
// new one) is replaced, never a link, a FIFO or a folder.
void check_map_file(const std::string& out, const std::string& what = "map") {
  try {
    refuse_missing_folder(out);
    platform::check_replaceable(out);
  } catch (const std::exception& error) {
    throw std::runtime_error("--out " + out + ": cannot write the " + what + ": " +
                             file_failure_reason(error));
  }
}

// `steps` amounts from most / steps to most, each in whole cents as a
// person plays them (an amount under half a cent as it is: the notice of a
// goal met at once names it); the last is `most` itself.
std::vector<double> grid(double most, long long steps) {
  std::vector<double> amounts;
  for (long long i = 1; i <= steps; ++i) {
    const double amount = most * static_cast<double>(i) / static_cast<double>(steps);
    const double cents = std::round(amount * 100) / 100;
    amounts.push_back(i == steps ? most : cents > 0 ? cents : amount);
  }
  return amounts;
}

// With --ceiling: the best any staking of the ten streets could do in a
// cell, in the place of the rule's odds (its chance and expected loss);
// each cell on one thread, the cells side by side.
LiveOdds ceiling_cell(const LiveMoneyRule& rule, std::uint64_t max_states) {
  CeilingOptions options;
  options.max_states = std::min(max_states, kDefaultCeilingMaxStates);
  const Ceiling ceiling = ceiling_on_ten_streets(ceiling_amounts(rule), options);
  LiveOdds odds{};
  odds.won = ceiling.chance;
  odds.expected_loss = ceiling.expected_loss;
  return odds;
}

// An amount of a map's title, as a person reads it: "10,000.00".
std::string title_amount(double value) { return base::grouped_text(value, 2); }

std::string ceiling_map_title(const OddsMapOptions& options, double max_street) {
  return "Goal reached, the best any staking of the ten streets can do: base unit " +
         title_amount(options.base_unit) + ", balance " + title_amount(options.initial_balance) +
         ", at most " + title_amount(max_street) + " per street";
}

// The cells' odds, worked out one cell a task, each into its own slot: the
// map is the same on any number of threads. The largest cells (the largest
// goal and loss limit) are handed out first, so that none of them is left
// alone at the end. Fills map.cells; answers how many were refused and the
// reason of the refused cell of the lowest index.
std::pair<std::size_t, std::string> work_out_cells(const OddsMapOptions& options, double max_street,
                                                   OddsMap& map) {
  const std::size_t columns = map.goals.size();
  const std::size_t count = columns * map.max_losses.size();
  std::vector<std::optional<LiveOdds>> odds(count);
  std::vector<std::string> refusals(count);
  std::atomic<std::size_t> done{0};
  {
    parallel::ThreadPool pool(options.threads.threads);
    ProgressLine progress(std::cerr, standard_error_display());
    pool.for_each(count, [&](std::size_t task) {
      const std::size_t i = count - 1 - task;
      const LiveMoneyRule rule =
          live_rule(options.base_unit, options.prog, options.mode, options.initial_balance,
                    map.goals[i % columns], map.max_losses[i / columns], max_street);
      try {
        odds[i] = options.ceiling ? ceiling_cell(rule, options.max_states)
                                  : live_odds(rule, LiveOddsOptions{options.max_states, {}, false});
      } catch (const TooManyStates& error) {
        refusals[i] = error.what();
      }
      const std::size_t now_done = ++done;
      progress.show([&] { return "orvanta: odds map: " + count_text("cells", now_done, count); });
    });
    progress.finish([&] { return "orvanta: odds map: " + count_text("cells", count, count); });
  }
  std::size_t refused = 0;
  std::string refusal;
  for (std::size_t r = 0; r < map.max_losses.size(); ++r) {
    std::vector<OddsMapCell> row;
    for (std::size_t c = 0; c < columns; ++c) {
      const std::optional<LiveOdds>& cell = odds[r * columns + c];
      if (cell) {
        row.push_back({cell->won, cell->expected_loss});
      } else {
        if (refused++ == 0) refusal = refusals[r * columns + c];
        row.push_back({0, 0, true});
      }
    }
    map.cells.push_back(std::move(row));
  }
  return {refused, refusal};
}

// The answer in JSON: the inputs, the files, the grid and every cell.
void print_map_json(const OddsMapOptions& options, double max_street, const OddsMap& map,
                    const std::string& listing, std::size_t refused, const std::string& refusal) {
  Json cells = Json::array();
  for (const auto& row : map.cells) {
    Json cells_of_row = Json::array();
    for (const OddsMapCell& cell : row) {
      if (cell.refused) {
        cells_of_row.push_back({{"won", nullptr}, {"expected_loss", nullptr}, {"refused", true}});
      } else {
        cells_of_row.push_back({{"won", 100 * cell.chance},
                                {"expected_loss", json_number(cell.expected_loss)},
                                {"refused", false}});
      }
    }
    cells.push_back(cells_of_row);
  }
  Json inputs = {{"base_unit", json_number(options.base_unit)},
                 {"initial_balance", json_number(options.initial_balance)},
                 {"goal", json_number(options.most_goal)},
                 {"max_loss", json_number(options.most_loss)},
                 {"steps", options.steps},
                 {"prog", options.prog},
                 {"mode", options.mode},
                 {"max_street", max_street},
                 {"out", options.out},
                 {"max_states", options.max_states},
                 {"ceiling", options.ceiling}};
  options.choice.add_json(inputs);
  print_json({{"version", 1},
              {"command", "odds-map"},
              {"inputs", inputs},
              {"seed", nullptr},
              {"answer", options.out},
              {"listing", listing.empty() ? Json() : Json(listing)},
              {"goals", map.goals},
              {"max_losses", map.max_losses},
              {"refused_cells", refused},
              {"refusal", refused > 0 ? Json(refusal) : Json()},
              {"exact", {{"rows_are", "max_losses"}, {"cells", cells}}}});
}

void draw(const OddsMapOptions& options) {
  check_table_chip(options.choice, options.base_unit);
  const double max_street = catalogue_street_limit(options.choice);
  // The rule of the largest cell refuses what every cell would refuse.
  live_rule(options.base_unit, options.prog, options.mode, options.initial_balance,
            options.most_goal, options.most_loss, max_street);
  check_map_file(options.out);
  OddsMap map;
  map.goals = grid(options.most_goal, options.steps);
  map.max_losses = grid(options.most_loss, options.steps);
  map.currency = options.choice.currency;
  const bool listed = !odds_map_shows_figures(map);
  const std::string listing = listed ? listing_file(options.out) : "";
  if (listed) check_map_file(listing, "listing");
  map.title = "Goal reached, live rule: base unit " + title_amount(options.base_unit) + ", prog " +
              std::to_string(options.prog) + ", " + options.mode + ", balance " +
              title_amount(options.initial_balance) + ", at most " + title_amount(max_street) +
              " per street";
  if (options.ceiling) map.title = ceiling_map_title(options, max_street);
  if (listed) map.listing = std::filesystem::path(listing).filename().string();
  notice_goal_met(map.goals.front());
  const auto [refused, refusal] = work_out_cells(options, max_street, map);
  write_file(options.out, odds_map_svg(map), "map");
  if (listed) write_file(listing, listing_csv(map), "listing");
  if (refused > 0) {
    std::cerr << "orvanta: " << refused << " of " << map.cells.size() * map.goals.size()
              << " cells refused: each run has more than " << options.max_states
              << " states (--max-states); they are hatched grey on the map\n";
  }
  if (!options.output.json) {
    if (listed) std::cout << "cells: " << listing << '\n';
    std::cout << "map: " << options.out << '\n';
    return;
  }
  print_map_json(options, max_street, map, listing, refused, refusal);
}

}  // namespace

void add_odds_map_command(CLI::App& app, Action& run) {
  auto* command = app.add_subcommand(
      "odds-map",
      "Draw the exact chance that a live run reaches its goal over a grid of goals and loss "
      "limits as an SVG heatmap, with labelled contour lines and each cell's chance and expected "
      "loss (in the cells of a grid up to 12 x 12, in a CSV listing beside a larger map)");
  auto options = std::make_shared<OddsMapOptions>();
  command->add_option("--base-unit", options->base_unit, "Chip value staked per street at level 1")
      ->required()
      ->check(kAmount);
  command->add_option("--initial-balance", options->initial_balance, "Balance at the start")
      ->required()
      ->check(kAmount);
  command->add_option("--goal", options->most_goal, "The largest goal of the grid")
      ->required()
      ->check(kAmount);
  command
      ->add_option("--max-loss", options->most_loss,
                   "The largest loss limit of the grid; one beyond the balance is the balance")
      ->required()
      ->check(kAmount);
  command->add_option("--steps", options->steps, "Goals and loss limits of the grid, each")
      ->capture_default_str()
      ->check(whole_number(2, 400));
  command->add_option("--prog", options->prog, "Progression factor of the live rule")
      ->capture_default_str()
      ->check(prog_number());
  command->add_option("--mode", options->mode, "Betting mode of the live rule")
      ->transform(mode_choice())
      ->capture_default_str();
  options->choice.add_to(*command);
  add_amounts_check(*command, &options->base_unit, options->initial_balance, options->most_goal,
                    options->most_loss);
  options->choice.add_chip_check(*command, options->base_unit, command->get_option("--base-unit"));
  command->add_option("--out", options->out, "The SVG file to write")
      ->capture_default_str()
      ->check(named_path("the map's file"))
      ->check(svg_file_name("the map"));
  add_max_states_option(*command, options->max_states,
                        "Refuse a cell whose run has more states than this");
  command->add_flag("--ceiling", options->ceiling,
                    "Draw, on the same grid and scale, the best chance that any staking of the "
                    "same ten streets could reach (whole base units per street, within the "
                    "table's limit per street) in the place of the rule's");
  options->threads.add_to(*command);
  options->output.add_to(*command);
  command->callback([options, command, &run] {
    check_balance_range(options->initial_balance, options->most_goal, options->most_loss);
    // An option's value as typed (each is required, so given).
    const auto typed = [command](const char* name) {
      const std::vector<std::string>& results = command->get_option(name)->results();
      return results.empty() ? std::string() : results.back();
    };
    // A balance of zero takes every loss limit as zero: no grid of them,
    // and not the fault of the loss limit typed.
    if (!(options->initial_balance > 0) && std::strtod(typed("--max-loss").c_str(), nullptr) > 0) {
      throw CLI::ValidationError(
          "--initial-balance",
          "must be above zero for a grid of loss limits, not '" + typed("--initial-balance") +
              "': the loss limits are taken as the balance, and a run can lose no more");
    }
    // The grid runs from a step up to these: each must be an amount.
    for (const auto& [name, most] :
         {std::pair{"--goal", options->most_goal}, std::pair{"--max-loss", options->most_loss}}) {
      if (!(most > 0) || !std::isfinite(most)) {
        throw CLI::ValidationError(name,
                                   "must be a finite amount above zero, the largest of the "
                                   "grid, not '" +
                                       typed(name) + "'");
      }
    }
    run = [options] { draw(*options); };
  });
}

}  // namespace orvanta::cli
