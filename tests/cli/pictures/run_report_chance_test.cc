// The report page of a live run: its rounds, each with the chance of the
// goal now beside the balance, or why there is none.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/pictures/run_report.h"

namespace orvanta::cli {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// A run of two rounds with the chances `chances`, and its record.
std::unique_ptr<simhost::RunRecords> two_rounds(const std::vector<std::optional<double>>& chances) {
  // The rounds are added by hand with fixed numbers, so a page made from these records can be
  // compared with literal HTML.
  simhost::RecordsOptions options;
  options.initial_balance = 100;
  options.run_id = "7";
  // The callback keeps its own copies of the chances and the counter, so it stays valid after this
  // function returns. It ignores the round it is given and answers by call order, so it must not
  // be asked more often than `chances` has entries.
  std::size_t asked = 0;
  options.chance_now = [chances, asked](const simhost::RoundRow&, double) mutable {
    return chances[asked++];
  };
  auto records = std::make_unique<simhost::RunRecords>(options);
  // The balances follow from the other amounts: 100 - 1.0 + 0 = 99.0, then 99.0 - 3.0 + 3.6 =
  // 99.6, which the record below repeats as its final balance.
  records->add_round(9, 1.0, 0, 99.0);
  records->add_round(14, 3.0, 3.6, 99.6);
  const RunRecord record{"25/12/2026",
                         0.1,
                         100,
                         10,
                         99.6,
                         "Lost",
                         std::make_shared<simhost::DurationText>("00:01:00")};
  records->save_data(record, records->row_of(record));
  return records;
}

TEST(RunReport, TheRoundsShowTheChanceOfTheGoalNowBesideTheBalance) {
  const auto records = two_rounds({61.25, std::nullopt});
  const std::string html = run_report_html(*records, RunReportPage{});
  EXPECT_THAT(html, HasSubstr("<th>balance</th><th>chance now</th><th>level</th>"));
  // One string spans three neighbouring cells, so it checks their order as well as the two
  // decimals.
  EXPECT_THAT(html, HasSubstr("<td class=\"number\">99.00</td><td class=\"number\">61.25 %</td>"
                              "<td class=\"number\">1</td>"));
  // Where it is not known, its cell is empty.
  EXPECT_THAT(html, HasSubstr("<td class=\"number\">99.60</td><td class=\"number\"></td>"
                              "<td class=\"number\">2</td>"));
  // The second round has no chance, yet an empty cell alone must not bring up the refusal
  // paragraph.
  EXPECT_THAT(html, Not(HasSubstr("chance-now-refusal")));
}

TEST(RunReport, ARunWithoutTheChanceOfTheGoalNowSaysWhy) {
  const auto records = two_rounds({std::nullopt, std::nullopt});
  RunReportPage page;
  // The reason reaches the report through the page, not through the records.
  page.chance_now_refusal = "the chain has more than 5 states";
  EXPECT_THAT(run_report_html(*records, page),
              HasSubstr("<p id=\"chance-now-refusal\">The chance of the goal now is not computed: "
                        "the chain has more than 5 states</p>"));
}

TEST(RunReport, TheCeilingsStandBesideTheChanceAtTheStart) {
  const auto records = two_rounds({std::nullopt, std::nullopt});
  RunReportPage page;
  page.odds = {{"Won", "49.69 %"}};
  page.ceilings = {{"any staking of these ten streets", "81.08 % (50.00 per street in one spin)"},
                   {"a fair game", "83.33 %"}};
  const std::string html = run_report_html(*records, page);
  // Matching from the table tag onwards also requires the first ceiling given to be the first row.
  EXPECT_THAT(html, HasSubstr("<table id=\"ceilings\">\n<tr><th>any staking of these ten "
                              "streets</th><td>81.08 % (50.00 per street in one spin)</td></tr>"));
  // Offsets in the text stand for order on the page. A missing goal-chance id gives npos, the
  // largest offset, and fails here too.
  EXPECT_LT(html.find("id=\"goal-chance\""), html.find("id=\"ceilings\""));
  EXPECT_LT(html.find("id=\"ceilings\""), html.find("<h2>Settings</h2>"));
  // None given, none shown.
  EXPECT_THAT(run_report_html(*records, RunReportPage{}), Not(HasSubstr("id=\"ceilings\"")));
}

}  // namespace
}  // namespace orvanta::cli
