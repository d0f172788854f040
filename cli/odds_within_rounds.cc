/*
 * Puts the odds of a run cut off after a number of rounds into text and JSON, and shows progress
 * while they are worked out. Both printers take the ends from ends_of, so they cover the same ends
 * for the same rule, and add the still playing figure themselves. RoundsProgress keeps the latest
 * counts: the callback from fn stores them, and the line reads them back through text.
 */
#include "cli/odds_within_rounds.h"

#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "cli/amount_format.h"
#include "cli/notices.h"
#include "cli/whole_number.h"

namespace orvanta::cli {

namespace {

// The ends as they are printed and keyed: label, JSON key, figures.
std::vector<std::pair<std::pair<const char*, const char*>, const RoundsEnd*>> ends_of(
    const RoundLimitedOdds& odds, bool live) {
  // The pointers lead into `odds`, which must outlive the returned list.
  if (!live) {
    return {{{"Won", "won"}, &odds.won}, {{"Lost", "stopped_by_the_loss_floor"}, &odds.lost}};
  }
  return {{{"Won", "won"}, &odds.won},
          {{"Lost", "lost"}, &odds.lost},
          {{"Tied", "tied"}, &odds.tied},
          {{"Table Limit", "table_limit"}, &odds.table_limit}};
}

Json end_json(const RoundsEnd& end) {
  // The mean balance covers just the runs that end this way, so a chance of 0 leaves nothing to
  // average. A chance of 0.25 goes out as 25.
  return {{"chance", 100 * end.chance},
          {"expected_balance", end.chance > 0 ? json_number(end.expected_balance) : Json()}};
}

}  // namespace

RoundsProgress::RoundsProgress(long long max_rounds)
    : max_rounds_(max_rounds),
      line_(std::make_unique<ProgressLine>(std::cerr, standard_error_display())) {}

RoundsProgress::~RoundsProgress() = default;

std::string RoundsProgress::text() const {
  return "orvanta: odds within " + std::to_string(max_rounds_) + " rounds: round " +
         std::to_string(rounds_) + ", " + std::to_string(state_rounds_) + " states x rounds";
}

RoundsProgressFn RoundsProgress::fn() {
  // The callback holds `this`, so the object must outlive the computation that calls it.
  return [this](long long rounds, std::uint64_t state_rounds) {
    rounds_ = rounds;
    state_rounds_ = state_rounds;
    line_->show([this] { return text(); });
  };
}

void RoundsProgress::finish() {
  line_->finish([this] { return text(); });
}

// The lower bound of 1 keeps a typed value apart from the 0 that stands for no limit given.
CLI::Option* add_max_rounds_option(CLI::App& command, long long& max_rounds) {
  return command
      .add_option("--max-rounds", max_rounds,
                  "The chance of each end within this many rounds, and of still playing after "
                  "them, with the mean balance of each, exactly; the work, the states times the "
                  "rounds they are played in, is bounded by --max-states")
      ->check(whole_number(1, static_cast<std::uint64_t>(kMostRoundLimit)));
}

void print_odds_within_rounds(const RoundLimitedOdds& odds, bool live, bool full) {
  constexpr std::size_t kLabel = 27;  // the column of the figures in `odds`
  const auto line = [&](const std::string& label, const RoundsEnd& end) {
    // A label may have at most 26 characters: the padding is unsigned, and a longer label would
    // wrap it to a huge count. "Table Limit" has 11, so 27 - 11 - 1 = 15 spaces follow its colon.
    std::cout << label << ':' << std::string(kLabel - label.size() - 1, ' ')
              << format_percent(end.chance, full) << " %";
    if (end.chance > 0) {
      std::cout << ", balance " << format_amount(end.expected_balance, full) << " on average";
    }
    std::cout << '\n';
  };
  std::cout << "within " << odds.max_rounds << " round" << (odds.max_rounds == 1 ? "" : "s")
            << ":\n";
  for (const auto& [names, end] : ends_of(odds, live)) line(names.first, *end);
  line("still playing", odds.playing);
  std::cout << "expected rounds:           " << format_amount(odds.expected_rounds, full) << '\n';
  // Fewer rounds worked than allowed means that no run was left playing: with a limit of 200 and
  // 140 worked, the line names round 140.
  if (odds.rounds_worked < odds.max_rounds) {
    std::cout << "every run has ended by round " << odds.rounds_worked << '\n';
  }
}

Json odds_within_rounds_json(const RoundLimitedOdds& odds, bool live) {
  Json json = {{"max_rounds", odds.max_rounds}, {"rounds_worked", odds.rounds_worked}};
  for (const auto& [names, end] : ends_of(odds, live)) json[names.second] = end_json(*end);
  json["still_playing"] = end_json(odds.playing);
  json["expected_rounds"] = json_number(odds.expected_rounds);
  json["state_rounds"] = odds.state_rounds;
  return json;
}

}  // namespace orvanta::cli
