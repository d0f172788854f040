// The report of one live run on the embedded host: a single HTML page that
// needs nothing beside it, led by the money result (the profit or loss in
// the currency, the loss limit and why the run ended, in words), then its
// outcome and what a player looks for after a run (the lowest balance,
// the longest losing run, the largest stake), the chance of the goal that
// it had at its start, its chart, its settings and seed (each once: the
// run record's fields are in the summary or the settings), the rounds with
// the chance of the goal after each beside the balance, the e-mail, and
// the names of the record files. A
// long run's rounds are shown as its first and latest kKeptRounds, with the
// count of those left out; all are in rounds.csv. Amounts are shown with
// two decimals and the currency. The page fits a narrow
// window: the chart scales down to its width.

#ifndef ORVANTA_CLI_PICTURES_RUN_REPORT_H_
#define ORVANTA_CLI_PICTURES_RUN_REPORT_H_

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "simhost/run_records.h"

namespace orvanta::cli {

// A named value shown in a table of two columns.
using ReportEntry = std::pair<std::string, std::string>;

struct RunReportPage {
  std::vector<ReportEntry> settings;  // the run's settings and seed, in order
  // The chances at the start, as texts ("12.3456 %"), in order; empty when
  // they could not be worked out, and then `odds_refusal` says why.
  std::vector<ReportEntry> odds;
  std::string odds_refusal;
  // Beside them, what any staking could do with the same amounts (the
  // ceilings and the fair bound), as texts, in order; empty: not shown.
  std::vector<ReportEntry> ceilings;
  std::string chart_svg;  // empty: the run showed no chart
  // Why the run ended, in words with the run's figures ("Lost: the next
  // stake 48.00 USD would pass the floor of 50.00 USD"); empty: not known.
  std::string end_reason;
  std::optional<double> max_loss;  // the loss limit; none: not known
  bool virtual_clock = true;       // the duration is on the virtual clock
  // Why the rounds have no chance of the goal now; empty: they have it
  // where it is known.
  std::string chance_now_refusal;
};

// An amount as the page shows it: two decimals, then the currency when
// there is one ("48.00 USD"); inf, -inf and nan as they are.
std::string report_amount(double value, const std::string& currency);

// The page of the latest run whose record `records` holds. REQUIRES: a
// record saved, else std::logic_error.
std::string run_report_html(const simhost::RunRecords& records, const RunReportPage& page);

}  // namespace orvanta::cli

#endif  // ORVANTA_CLI_PICTURES_RUN_REPORT_H_
