// The exact odds of the live rule against live runs played in full on the
// embedded host's simulated table, on the virtual clock, through the same
// path as `orvanta live`: the share of each outcome lies within its 99.9 %
// sampling interval, in both modes, for progs 2, 3 and 5, on a table whose
// limit per street some runs reach.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <utility>

#include "platform/system_env.h"
#include "simhost/catalogue.h"
#include "simhost/embedded_host.h"
#include "strategy/estimation/live_odds.h"
#include "strategy/estimation/wilson.h"
#include "strategy/live/live_run.h"
#include "wheel/wheel.h"

namespace orvanta {
namespace {

// Runs per configuration; see the CMake file for why this many.
constexpr std::int64_t kRuns = ORVANTA_AGREEMENT_RUNS;

// A table that takes at most 1.0 on a street: the stake of a long losing
// series passes it before the loss limit stops the run.
const simhost::Catalogue& limited_catalogue() {
  static const simhost::Catalogue catalogue = simhost::Catalogue::parse(R"({"casinos": {"Agree": {
      "Limited": {"max_bets": [0.1, 100, 1.0, 100],
                  "chips": {"USD": [0.1, 0.5, 1, 5, 10, 25]}}}}})");
  return catalogue;
}

std::string play_live_run(wheel::SeededWheel& wheel, long long prog, const std::string& mode) {
  simhost::EmbeddedHostOptions options;
  options.table.casino = "Agree";
  options.table.table = "Limited";
  options.table.currency = "USD";
  options.table.balance = 100;
  options.table.keep_saved_series = false;
  simhost::EmbeddedHost host(limited_catalogue(), wheel, system_env(), std::move(options));
  LiveServices services = host.services();
  Orvanta_Strategy(services, "Agree", "Limited", 0.1, 100, 10, 50, RunSettings{0, 0, prog, mode},
                   false);
  const simhost::SimulatedTable& table = host.table();
  return table.records().back().outcome;
}

TEST(LiveOddsAgreement, LiveRunsOnTheSimulatedTable) {
  for (const char* mode : {"Agressive", "Conservative"}) {
    for (const long long prog : {2, 3, 5}) {
      SCOPED_TRACE(std::string(mode) + " prog " + std::to_string(prog));
      const LiveOdds odds = live_odds(live_rule(0.1, prog, mode, 100, 10, 50, 1.0));
      wheel::SeededWheel wheel(static_cast<std::uint64_t>(prog) * 2 + (mode[0] == 'C'));
      std::map<std::string, std::int64_t> counts;
      for (std::int64_t i = 0; i < kRuns; ++i) ++counts[play_live_run(wheel, prog, mode)];
      const std::pair<std::string, double> kOutcomes[] = {{"Won", odds.won},
                                                          {"Lost", odds.lost},
                                                          {"Tied", odds.tied},
                                                          {"Table Limit", odds.table_limit}};
      for (const auto& [outcome, chance] : kOutcomes) {
        SCOPED_TRACE(outcome);
        const WilsonInterval interval = wilson_interval(counts[outcome], kRuns, kZ999);
        EXPECT_LE(interval.low, chance);
        EXPECT_GE(interval.high, chance);
      }
      EXPECT_GT(counts["Table Limit"], 0);
    }
  }
}

}  // namespace
}  // namespace orvanta
