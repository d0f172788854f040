// A long live run on the embedded host, on the virtual clock: a million
// rounds, with the statistics window, and the most memory the process held.
// The host keeps only its latest calls and a thinned chart, so what grows
// with the rounds is the run's own series of spins and balances (two
// numbers a round), which it hands whole to the window and the records.
//
//   build/default/bench/live_soak_bench
//
// With ORVANTA_SOAK_OUT set to a folder, the runs also write their records,
// chart and report there, to look at a million rounds (that costs time and
// memory, so the figures are then not the soak's).
//
// The goal sets the length: the run ends "Won" when it reaches it, which with
// base unit 0.1, prog 2 and the "Conservative" recovery (which wins a
// deficit back without overshooting the mark) takes about 12.7 rounds per
// unit of goal: a goal of 80000 plays about a million rounds. A
// street limit beyond any stake and a loss limit of the whole balance let
// every series end there.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <utility>

#include "bench/peak_memory.h"
#include "cli/pictures/run_report.h"
#include "platform/system_env.h"
#include "simhost/catalogue.h"
#include "simhost/embedded_host.h"
#include "simhost/svg_live_graph.h"
#include "strategy/live/live_run.h"
#include "wheel/wheel.h"

namespace {

using orvanta::bench::max_resident_bytes;

const orvanta::simhost::Catalogue& soak_catalogue() {
  static const orvanta::simhost::Catalogue catalogue =
      orvanta::simhost::Catalogue::parse(R"({"casinos": {"Soak": {"Table": {
        "max_bets": [0.1, 1e11, 1e10, 1e11],
        "chips": {"USD": [0.1, 1, 10, 100, 1000, 10000, 100000, 1000000]}}}}})");
  return catalogue;
}

// Argument: the goal.
void BM_LiveSoak(benchmark::State& state) {
  using namespace orvanta;
  const auto goal = static_cast<double>(state.range(0));
  constexpr double kBalance = 1e9;
  long long rounds = 0;
  const double before = max_resident_bytes();
  for (auto _ : state) {
    wheel::SeededWheel wheel(1);
    simhost::EmbeddedHostOptions options;
    options.table.casino = "Soak";
    options.table.table = "Table";
    options.table.currency = "USD";
    options.table.balance = kBalance;
    options.table.keep_saved_series = false;
    // The recovery's stakes grow to dozens of chips per street, 0.1 s each:
    // a betting phase of 25 s would close on them, the table refuse the
    // rest and the run stop there.
    options.table.cycle.betting_open = 300;
    const char* out = std::getenv("ORVANTA_SOAK_OUT");
    if (out != nullptr) options.table.out_dir = out;
    options.chart_lines = simhost::chart_lines_for_run(kBalance, goal, kBalance);
    simhost::EmbeddedHost host(soak_catalogue(), wheel, system_env(), std::move(options));
    LiveServices services = host.services();
    Orvanta_Strategy(services, "Soak", "Table", 0.1, kBalance, goal, kBalance,
                     RunSettings{0, 0, 2, "Conservative"}, true);
    const simhost::SimulatedTable& table = host.table();
    rounds = table.last_saved_spin().value_or(1) - 1;
    if (out != nullptr) {
      cli::RunReportPage page;
      page.settings = {{"seed", "1"},
                       {"base unit", "0.1"},
                       {"goal", std::to_string(goal)},
                       {"prog", "2"},
                       {"mode", "Conservative"}};
      page.odds_refusal = "the benchmark does not work the odds out";
      page.chart_svg = host.graphs().windows().back()->svg;
      std::ofstream(std::filesystem::path(out) /
                    ("report-" + table.run_records().run_id() + ".html"))
          << cli::run_report_html(table.run_records(), page);
    }
    benchmark::DoNotOptimize(rounds);
  }
  const double peak = max_resident_bytes();
  state.counters["rounds"] = static_cast<double>(rounds);
  state.counters["peak_bytes"] = peak;
  state.counters["grown_bytes_per_round"] =
      rounds > 0 ? (peak - before) / static_cast<double>(rounds) : 0;
}
BENCHMARK(BM_LiveSoak)->Arg(800)->Arg(80000)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
