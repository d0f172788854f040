// orvanta odds-map: the exact chance that a live run reaches its goal over
// a grid of goals and loss limits, for one chip, prog and mode, drawn as an
// SVG heatmap with contour lines and each cell's expected loss on hover.

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/amount_format.h"
#include "cli/amounts.h"
#include "cli/commands.h"
#include "cli/json_answer.h"
#include "cli/live_rule_options.h"
#include "cli/output_options.h"
#include "cli/pictures/odds_map_svg.h"
#include "cli/table_choice.h"
#include "cli/whole_number.h"
#include "platform/regular_file.h"
#include "strategy/estimation/live_odds.h"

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
  std::uint64_t max_states = kDefaultLiveMaxStates;
  OutputOptions output;
};

// Proves before the work that the map can be written where --out says,
// without touching a map that is already there: only a regular file (or a
// new one) is replaced, never a link, a FIFO or a folder.
void check_map_file(const std::string& out) {
  try {
    platform::check_replaceable(out);
  } catch (const std::exception& error) {
    throw std::runtime_error("--out " + out + ": cannot write the map: " + error.what());
  }
}

// `steps` amounts from most / steps to most.
std::vector<double> grid(double most, long long steps) {
  std::vector<double> amounts;
  for (long long i = 1; i <= steps; ++i) {
    amounts.push_back(most * static_cast<double>(i) / static_cast<double>(steps));
  }
  return amounts;
}

void draw(const OddsMapOptions& options) {
  if (!(options.most_goal > 0) || !(options.most_loss > 0) || !std::isfinite(options.most_goal) ||
      !std::isfinite(options.most_loss)) {
    throw std::invalid_argument("--goal and --max-loss must be finite amounts above zero");
  }
  check_table_chip(options.choice, options.base_unit);
  const double max_street = catalogue_street_limit(options.choice);
  // The rule of the largest cell refuses what every cell would refuse.
  live_rule(options.base_unit, options.prog, options.mode, options.initial_balance,
            options.most_goal, options.most_loss, max_street);
  check_map_file(options.out);
  OddsMap map;
  map.title = "Goal reached, live rule: base unit " + format_amount(options.base_unit) + ", prog " +
              std::to_string(options.prog) + ", " + options.mode + ", balance " +
              format_amount(options.initial_balance) + ", at most " + format_amount(max_street) +
              " per street";
  map.goals = grid(options.most_goal, options.steps);
  map.max_losses = grid(options.most_loss, options.steps);
  for (const double max_loss : map.max_losses) {
    std::vector<OddsMapCell> row;
    for (const double goal : map.goals) {
      const LiveOdds odds =
          live_odds(live_rule(options.base_unit, options.prog, options.mode,
                              options.initial_balance, goal, max_loss, max_street),
                    options.max_states);
      row.push_back({odds.won, odds.expected_loss});
    }
    map.cells.push_back(std::move(row));
  }
  // Whole or not at all: a new file renamed over the old map.
  try {
    platform::replace_whole_file(options.out, odds_map_svg(map));
  } catch (const std::exception& error) {
    throw std::runtime_error("--out " + options.out + ": cannot write the map: " + error.what());
  }
  if (!options.output.json) {
    std::cout << "map: " << options.out << '\n';
    return;
  }
  Json cells = Json::array();
  for (const auto& row : map.cells) {
    Json cells_of_row = Json::array();
    for (const OddsMapCell& cell : row) {
      cells_of_row.push_back(
          {{"won", 100 * cell.chance}, {"expected_loss", json_number(cell.expected_loss)}});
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
                 {"max_states", options.max_states}};
  options.choice.add_json(inputs);
  print_json({{"command", "odds-map"},
              {"inputs", inputs},
              {"seed", nullptr},
              {"answer", options.out},
              {"goals", map.goals},
              {"max_losses", map.max_losses},
              {"exact", {{"rows_are", "max_losses"}, {"cells", cells}}}});
}

}  // namespace

void add_odds_map_command(CLI::App& app, Action& run) {
  auto* command = app.add_subcommand(
      "odds-map",
      "Draw the exact chance that a live run reaches its goal over a grid of goals and loss "
      "limits as an SVG heatmap, with contour lines and the expected loss on hover");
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
  command->add_option("--max-loss", options->most_loss, "The largest loss limit of the grid")
      ->required()
      ->check(kAmount);
  command->add_option("--steps", options->steps, "Goals and loss limits of the grid, each")
      ->capture_default_str()
      ->check(whole_number(2, 400));
  command->add_option("--prog", options->prog, "Progression factor of the live rule")
      ->capture_default_str()
      ->check(prog_number());
  command->add_option("--mode", options->mode, "Betting mode of the live rule")
      ->check(CLI::IsMember({"Agressive", "Conservative"}))
      ->capture_default_str();
  options->choice.add_to(*command);
  add_amounts_check(*command, &options->base_unit, options->initial_balance, options->most_goal,
                    options->most_loss);
  options->choice.add_chip_check(*command, options->base_unit, command->get_option("--base-unit"));
  command->add_option("--out", options->out, "The SVG file to write")->capture_default_str();
  command
      ->add_option("--max-states", options->max_states,
                   "Refuse a cell whose run has more states than this")
      ->capture_default_str()
      ->check(whole_number(1, std::numeric_limits<std::uint64_t>::max()));
  options->output.add_to(*command);
  command->callback([options, &run] {
    check_balance_range(options->initial_balance, options->most_goal, options->most_loss);
    run = [options] { draw(*options); };
  });
}

}  // namespace orvanta::cli
