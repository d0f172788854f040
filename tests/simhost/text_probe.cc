// A test program that puts given texts where the embedded host writes text
// a user or a host controls: the records (CSV), the report e-mail, the
// chart, the odds map and the run's report page. Python tests read each
// back with a real parser (tests/simhost/test_written_texts.py).
//
//   text_probe OUT_DIR [NAME=HEX]...
//
// NAME is one of casino, table, currency, to_addr, from_addr, seed, mode,
// run_id, label, title; HEX the text's bytes in hexadecimal, so that any
// byte (NUL, CR, LF, invalid UTF-8) can be given. Writes runs.csv,
// rounds.csv, balances.csv, email-1.eml, chart.svg, odds-map.svg and
// report.html in OUT_DIR. A refusal is told on stderr as "refused: ..."
// and exits 3.

#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

#include "cli/pictures/odds_map_svg.h"
#include "cli/pictures/run_report.h"
#include "simhost/run_records.h"
#include "simhost/svg_live_graph.h"

namespace {

using namespace orvanta;
using namespace orvanta::simhost;

std::string from_hex(const std::string& hex) {
  if (hex.size() % 2 != 0) throw std::invalid_argument("odd hex");
  std::string bytes;
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  }
  return bytes;
}

void write(const std::filesystem::path& file, const std::string& text) {
  std::ofstream out(file, std::ios::binary);
  out << text;
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

void probe(const std::filesystem::path& out, std::map<std::string, std::string> texts) {
  const auto text = [&texts](const char* name, const char* otherwise) {
    const auto found = texts.find(name);
    return found == texts.end() ? std::string(otherwise) : found->second;
  };
  RecordsOptions options;
  options.out_dir = out;
  options.casino = text("casino", "Stake_com");
  options.table = text("table", "Instant Roulette");
  options.currency = text("currency", "USD");
  options.to_addr = text("to_addr", "player@example.com");
  options.run_id = text("run_id", "7");
  options.settings.seed = text("seed", "1");
  options.settings.prog = "3";
  options.settings.mode = text("mode", "Agressive");
  options.initial_balance = 100;
  options.mail_date = [] { return mail_date({2026, 3, 5}, 3600); };
  RunRecords records(options);
  records.add_round(0, 1, 0, 99);
  records.add_round(20, 1, 3, 101);
  records.save_spins({0, 1, 3});
  records.save_balances({100, 99, 101});
  const HostValuePtr duration = std::make_shared<DurationText>("00:02:05");
  const RunRecord record{"05/03/2026", 0.1, 100, 1, 101, "Won", duration};
  records.save_data(record, records.row_of(record));
  records.send_email(
      records.email_of({"Won", 0.1, 100, 101, 1, duration}, text("from_addr", "help@example.net")));

  SvgLiveGraphFactory graphs({}, chart_lines_for_run(100, 1, 50),
                             {options.currency, [] { return std::string("Won"); }});
  auto graph = graphs.create(text("title", "Live Stats"), "Orvanta", "icon.ico", 100);
  graph->update_graph(text("label", "Orvanta"), {0, 1, 3}, {100, 99, 101}, 0);
  graph->run();
  write(out / "chart.svg", graphs.windows().back()->svg);

  cli::OddsMap map;
  map.title = text("title", "an odds map");
  map.goals = {1, 2};
  map.max_losses = {10, 20};
  map.cells = {{{0.5, 1}, {0.25, 2}}, {{0.75, 0.5}, {0.5, 1}}};
  write(out / "odds-map.svg", cli::odds_map_svg(map));

  cli::RunReportPage page;
  page.settings = {
      {"casino", options.casino}, {"mode", options.settings.mode}, {"seed", options.settings.seed}};
  page.odds_refusal = text("label", "none");
  page.chart_svg = graphs.windows().back()->svg;
  write(out / "report.html", cli::run_report_html(records, page));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: text_probe OUT_DIR [NAME=HEX]...\n";
    return 2;
  }
  try {
    std::map<std::string, std::string> texts;
    for (int i = 2; i < argc; ++i) {
      const std::string argument = argv[i];
      const std::size_t eq = argument.find('=');
      if (eq == std::string::npos) throw std::invalid_argument("not NAME=HEX: " + argument);
      texts[argument.substr(0, eq)] = from_hex(argument.substr(eq + 1));
    }
    probe(argv[1], texts);
  } catch (const std::exception& error) {
    std::cerr << "refused: " << error.what() << '\n';
    return 3;
  }
  return 0;
}
