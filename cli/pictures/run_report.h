// The report of one live run on the embedded host: a single HTML page that
// needs nothing beside it, with the run's outcome, its chart, its settings
// and seed, the chance of the goal that it had at its start, its records
// (the run record, the rounds with the chance of the goal after each
// beside the balance, the e-mail) and the names of the record files. A long run's rounds are shown
// as its first and latest kKeptRounds, with the count of those left out; all are in rounds.csv.

#ifndef ORVANTA_CLI_PICTURES_RUN_REPORT_H_
#define ORVANTA_CLI_PICTURES_RUN_REPORT_H_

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
  std::string chart_svg;  // empty: the run showed no chart
  // Why the rounds have no chance of the goal now; empty: they have it
  // where it is known.
  std::string chance_now_refusal;
};

// The page of the latest run whose record `records` holds. REQUIRES: a
// record saved, else std::logic_error.
std::string run_report_html(const simhost::RunRecords& records, const RunReportPage& page);

}  // namespace orvanta::cli

#endif  // ORVANTA_CLI_PICTURES_RUN_REPORT_H_
