/*
 * Builds the whole page as one string, from the run's stored record and the texts that the caller
 * has prepared. run_report_html picks the latest record and appends the sections in page order,
 * most of them made by a helper that returns its own HTML. The summary is built once and used
 * twice: it is shown as a table, and its names then decide which settings are left out further
 * down. Text from the records and the page struct is escaped where it enters the markup, except
 * the chart, which goes in as SVG.
 */
#include "cli/pictures/run_report.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <stdexcept>
#include <string_view>

#include "base/number_text.h"
#include "base/xml_text.h"

namespace orvanta::cli {

using base::fixed_text;
using base::xml_attribute;
using base::xml_text;
using simhost::duration_of;
using simhost::kRoundsFile;
using simhost::kRunsHeader;
using simhost::RecordFile;
using simhost::RecordsOptions;
using simhost::RoundRow;

namespace {

// Goes into the style element unescaped. The class names here must match those that the helpers
// below write. Tables are blocks because overflow-x takes effect on block boxes and not on table
// boxes, which lets a wide table scroll within a narrow window.
constexpr char kStyle[] = R"(
body { font-family: sans-serif; margin: 2em auto; padding: 0 0.5em; max-width: 1000px; color: #222; }
svg { max-width: 100%; height: auto; }
.result { font-size: 1.3em; }
.profit { color: #161; }
.loss { color: #a11; }
h1 { font-size: 1.5em; }
h2 { font-size: 1.15em; margin-top: 1.6em; border-bottom: 1px solid #ccc; }
table { border-collapse: collapse; font-size: 0.9em; max-width: 100%; overflow-x: auto; display: block; }
th, td { border: 1px solid #ddd; padding: 2px 8px; text-align: left; }
td.number { text-align: right; font-variant-numeric: tabular-nums; }
tr.gap td { text-align: center; font-style: italic; color: #666; }
.outcome { font-weight: bold; }
.chance { font-size: 1.2em; }
pre { background: #f6f6f6; padding: 0.8em; overflow-x: auto; }
)";

std::string html(std::string_view text) { return xml_text(text); }

// Splits at commas alone, with no quoting. For "a,bc" the first pass takes one character and moves
// to 2; the second finds no comma, so the count npos - 2 is cut by substr to what is left, "bc".
// An empty header gives one empty name.
std::vector<std::string> split_header(std::string_view header) {
  std::vector<std::string> names;
  std::size_t at = 0;
  for (;;) {
    const std::size_t comma = header.find(',', at);
    names.emplace_back(header.substr(at, comma - at));
    if (comma == std::string_view::npos) return names;
    at = comma + 1;
  }
}

// The id is written as it stands, so callers pass plain literals; names and values are escaped.
std::string entries_table(const char* id, const std::vector<ReportEntry>& entries) {
  std::string text = "<table id=\"" + std::string(id) + "\">\n";
  for (const auto& [name, value] : entries) {
    text += "<tr><th>" + html(name) + "</th><td>" + html(value) + "</td></tr>\n";
  }
  return text + "</table>\n";
}

// The six cells follow the order of the columns in rounds_html, and both must change together. A
// round without a chance keeps an empty cell, so that the level stays in its column.
std::string round_row(const RoundRow& row) {
  return "<tr><td class=\"number\">" + std::to_string(row.round) + "</td><td class=\"number\">" +
         std::to_string(row.result) + "</td><td class=\"number\">" + fixed_text(row.stake, 2) +
         "</td><td class=\"number\">" + fixed_text(row.balance, 2) + "</td><td class=\"number\">" +
         (row.chance_now ? fixed_text(*row.chance_now, 2) + " %" : std::string()) +
         "</td><td class=\"number\">" + std::to_string(row.level) + "</td></tr>\n";
}

// The chart as it goes inside the page: without its XML declaration.
std::string inline_svg(const std::string& svg) {
  // An XML declaration is valid only at the start of an XML document, so it cannot stand inside
  // HTML.
  if (svg.rfind("<?xml", 0) != 0) return svg;
  const std::size_t end = svg.find("?>");
  // Searching for the next '<' also drops a line break that follows the declaration.
  return end == std::string::npos ? svg : svg.substr(svg.find('<', end));
}

}  // namespace

std::string report_amount(double value, const std::string& currency) {
  return fixed_text(value, 2) + (currency.empty() ? "" : " " + currency);
}

namespace {

// The fields of the run's record by column name.
std::string record_field(const simhost::RunRecords& records, const RunRecord& record,
                         std::string_view name) {
  // Names and fields are paired by position, so the header must list the columns in the order of
  // row_fields. An unknown name gives an empty string, not an error.
  const std::vector<std::string> names = split_header(kRunsHeader);
  const std::vector<std::string> fields = records.row_fields(record);
  for (std::size_t i = 0; i < names.size() && i < fields.size(); ++i) {
    if (names[i] == name) return fields[i];
  }
  return "";
}

// The page's head and its lead: the heading, the money result in words and
// why the run ended.
std::string lead_html(const simhost::RunRecords& records, const RunRecord& record,
                      const RunReportPage& page) {
  const auto money = [&](double value) { return report_amount(value, records.options().currency); };
  // Example: 100 down to 52 gives -48, shown as "a loss of 48.00" and the currency; the sign is
  // turned so that the word alone carries the direction.
  const double change = record.balance - record.initial_balance;
  const std::string result = change < 0   ? "a loss of " + money(-change)
                             : change > 0 ? "a profit of " + money(change)
                                          : "neither won nor lost";
  // Kept unescaped here and escaped at each of its two uses, the title and the h1.
  const std::string heading = std::string(kDisplayName) + " live run " + records.run_id() + ": " +
                              record.outcome + ", " + result;
  std::string text = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
  text += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
  text += "<title>" + html(heading) + "</title>\n<style>" + kStyle + "</style>\n</head>\n<body>\n";
  text += "<h1 id=\"heading\">" + html(heading) + "</h1>\n";
  text += std::string("<p class=\"result ") + (change < 0 ? "loss" : "profit") +
          "\" id=\"result\">The run " + (change < 0 ? "lost " : "made ") +
          html(money(change < 0 ? -change : change)) + ", from " +
          html(money(record.initial_balance)) + " to " + html(money(record.balance)) + ".</p>\n";
  if (!page.end_reason.empty()) {
    text += "<p id=\"end-reason\">" + html(page.end_reason) + "</p>\n";
  }
  return text;
}

// The run's result and what a player looks for after it, each once: the
// run's settings stand in their own table.
std::vector<ReportEntry> summary_entries(const simhost::RunRecords& records,
                                         const RunRecord& record, const RunReportPage& page) {
  const auto money = [&](double value) { return report_amount(value, records.options().currency); };
  const double change = record.balance - record.initial_balance;
  std::string duration = duration_of(record.total_time, "the run report").text();
  if (page.virtual_clock) duration += " on the virtual clock";
  std::vector<ReportEntry> summary = {
      {change < 0 ? "Loss" : "Profit", money(change < 0 ? -change : change)},
      {"Outcome", record.outcome},
      {"Final balance", money(record.balance)},
      {"Initial balance", money(record.initial_balance)},
      {"Goal", money(record.goal)},
  };
  // The floor is derived here: with a start of 100 and a limit of 50 it is 50.00. Without a known
  // limit the row is left out.
  if (page.max_loss) {
    summary.emplace_back("Loss limit", money(*page.max_loss) + ", a floor of " +
                                           money(record.initial_balance - *page.max_loss));
  }
  summary.emplace_back("Rounds", std::to_string(records.round_count()));
  // With no round played, the three rows below are left out.
  if (records.round_count() > 0) {
    const simhost::RoundFigures& figures = records.round_figures();
    const long long run = figures.longest_losing_run;
    summary.insert(summary.end(),
                   {{"Lowest balance", money(figures.lowest_balance)},
                    {"Longest losing run", std::to_string(run) + (run == 1 ? " round" : " rounds")},
                    {"Largest stake", money(figures.largest_stake)}});
  }
  // Strategy and light are read from the record's columns. Showing them here also keeps settings
  // of the same names out of the settings table.
  summary.insert(summary.end(), {{"Duration", duration},
                                 {"Date", record.formatted_date},
                                 {"Strategy", record_field(records, record, "strategy")},
                                 {"Light", record_field(records, record, "light")}});
  return summary;
}

// The settings that the summary does not show already (by name, in any
// case): each figure once.
std::vector<ReportEntry> settings_not_in(const std::vector<ReportEntry>& summary,
                                         const std::vector<ReportEntry>& settings) {
  const auto lower = [](std::string text) {
    // The cast matters: std::tolower is undefined for a negative char, which a byte above 127 can
    // be.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
  };
  std::vector<ReportEntry> kept;
  for (const ReportEntry& entry : settings) {
    // Only names are compared, so "goal" matches "Goal", and a setting whose value differs from
    // the summary's is dropped as well.
    const bool shown = std::any_of(summary.begin(), summary.end(), [&](const ReportEntry& s) {
      return lower(s.first) == lower(entry.first);
    });
    if (!shown) kept.push_back(entry);
  }
  return kept;
}

// The chance of the goal at the start and, beside it, the ceilings.
std::string odds_html(const RunReportPage& page) {
  std::string text = "<h2>Chance of the goal at the start</h2>\n";
  if (page.odds.empty()) {
    text +=
        "<p id=\"odds-refusal\">It could not be worked out: " + html(page.odds_refusal) + "</p>\n";
  } else {
    // The first entry must be the chance of the goal, since it is quoted in this sentence as well
    // as listed in the table.
    text += "<p class=\"chance\">The run had a chance of <strong id=\"goal-chance\">" +
            html(page.odds.front().second) +
            "</strong> of reaching its goal, exactly, on a fair single-zero wheel.</p>\n";
    text += entries_table("odds", page.odds);
  }
  // Independent of the odds: the ceilings are shown even when the chance could not be worked out.
  if (!page.ceilings.empty()) {
    text += "<p>Beside it, the best that any staking could do with the same amounts:</p>\n";
    text += entries_table("ceilings", page.ceilings);
  }
  return text;
}

// The rounds kept: the first and the latest, the count of those between.
std::string rounds_html(const simhost::RunRecords& records, const RunReportPage& page) {
  std::string text = "<h2>Rounds</h2>\n";
  if (!page.chance_now_refusal.empty()) {
    text += "<p id=\"chance-now-refusal\">The chance of the goal now is not computed: " +
            html(page.chance_now_refusal) + "</p>\n";
  }
  text += "<table id=\"rounds\">\n<tr>";
  const std::string& currency = records.options().currency;
  const std::string in_currency = currency.empty() ? "" : " (" + currency + ")";
  const std::vector<std::string> columns = {
      "round", "result", "stake" + in_currency, "balance" + in_currency, "chance now", "level"};
  for (const std::string& name : columns) text += "<th>" + html(name) + "</th>";
  text += "</tr>\n";
  for (const RoundRow& row : records.first_rounds()) text += round_row(row);
  // Counts both lists, which must not share a round. With 1000 rounds and 50 kept in each list,
  // 100 are shown and the gap row says 900. When the lists hold every round, no gap row is
  // written.
  const long long shown =
      static_cast<long long>(records.first_rounds().size() + records.latest_rounds().size());
  if (records.round_count() > shown) {
    text += "<tr class=\"gap\"><td colspan=\"6\">" + std::to_string(records.round_count() - shown) +
            " rounds not shown (all are in " + kRoundsFile + ")</td></tr>\n";
  }
  for (const RoundRow& row : records.latest_rounds()) text += round_row(row);
  return text + "</table>\n";
}

// The e-mail sent and the names of the record files, linked.
std::string email_and_files_html(const simhost::RunRecords& records) {
  std::string text = "<h2>E-mail</h2>\n";
  if (records.emails().empty()) {
    text += "<p>No e-mail was sent.</p>\n";
  } else {
    text += "<pre id=\"email\">" + html(records.emails().back()) + "</pre>\n";
  }
  text += "<h2>Record files</h2>\n<ul id=\"files\">\n";
  for (const RecordFile& file : records.record_files()) {
    // The link holds the bare file name, so it works when the page lies in the same directory as
    // the record files.
    const std::string name = file.path.filename().string();
    text += "<li><a href=\"" + xml_attribute(name) + "\">" + html(name) + "</a></li>\n";
  }
  return text + "</ul>\n";
}

}  // namespace

std::string run_report_html(const simhost::RunRecords& records, const RunReportPage& page) {
  if (records.records().empty()) throw std::logic_error("the run report needs the run's record");
  const RunRecord& record = records.records().back();
  std::string text = lead_html(records, record, page);
  const std::vector<ReportEntry> summary = summary_entries(records, record, page);
  text += entries_table("summary", summary);
  text += odds_html(page);
  if (!page.chart_svg.empty()) {
    text += "<h2>Chart</h2>\n<figure id=\"chart\">\n" + inline_svg(page.chart_svg) + "</figure>\n";
  }
  text +=
      "<h2>Settings</h2>\n" + entries_table("settings", settings_not_in(summary, page.settings));
  text += rounds_html(records, page);
  text += email_and_files_html(records);
  return text + "</body>\n</html>\n";
}

}  // namespace orvanta::cli
