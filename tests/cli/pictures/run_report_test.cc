// The report page leads with the money result: the profit or loss with two
// decimals and the currency, the loss limit and its floor, why the run
// ended, the duration's clock; and it fits a narrow window.

#include "cli/pictures/run_report.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <optional>
#include <string>

namespace orvanta::cli {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Each case plays one outcome through the whole page, so the heading, the sentence and the first
// row must agree on the amount and its sign.
TEST(RunReport, LeadsWithTheMoneyResult) {
  struct Case {
    const char* name;
    const char* currency;
    double balance;  // final, from 100
    // Without a value the page must not mention a loss limit at all.
    std::optional<double> max_loss;
    bool virtual_clock;
    const char* heading;
    const char* result;
    const char* first_row;
  };
  const Case cases[] = {
      {"a loss", "USD", 52, 50, true, "Lost, a loss of 48.00 USD",
       "The run lost 48.00 USD, from 100.00 USD to 52.00 USD.", "<th>Loss</th><td>48.00 USD</td>"},
      {"a profit", "BTC", 110.2, 50, false, "Won, a profit of 10.20 BTC",
       "The run made 10.20 BTC, from 100.00 BTC to 110.20 BTC.",
       "<th>Profit</th><td>10.20 BTC</td>"},
      {"neither, without a currency", "", 100, std::nullopt, true, "Tied, neither won nor lost",
       "The run made 0.00, from 100.00 to 100.00.", "<th>Profit</th><td>0.00</td>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    simhost::RecordsOptions options;
    options.currency = c.currency;
    simhost::RunRecords records(options);
    // The outcome follows from the final balance against the 100 in the record: 52 is Lost, 110.2
    // is Won and exactly 100 is Tied.
    const std::string outcome = c.balance < 100 ? "Lost" : c.balance > 100 ? "Won" : "Tied";
    const RunRecord record{"05/03/2026",
                           0.1,
                           100,
                           10,
                           c.balance,
                           outcome,
                           std::make_shared<simhost::DurationText>("00:02:05")};
    // The final balance reaches the page only through the records, so this must come before the
    // page is made.
    records.save_data(record, records.row_of(record));
    RunReportPage page;
    // The angle brackets check the escaping: the page must show them as &lt; and &gt;.
    page.end_reason = outcome + ": the <reason>";
    page.max_loss = c.max_loss;
    page.virtual_clock = c.virtual_clock;
    page.odds_refusal = "none";
    const std::string html = run_report_html(records, page);
    EXPECT_THAT(html, HasSubstr(std::string("<h1 id=\"heading\">Orvanta live run : ") + c.heading +
                                "</h1>"));
    // The match runs across both paragraphs, so the reason must follow the result directly.
    EXPECT_THAT(html, HasSubstr(std::string(c.result) + "</p>\n<p id=\"end-reason\">" + outcome +
                                ": the &lt;reason&gt;</p>"));
    EXPECT_THAT(html, HasSubstr(std::string("<table id=\"summary\">\n<tr>") + c.first_row));
    // Limit and floor are both 50.00 here, as 100 - 50 = 50. The currency, with its leading space,
    // joins the limit only when there is one.
    const std::string floor = std::string("<th>Loss limit</th><td>50.00") +
                              (*c.currency ? std::string(" ") + c.currency : "") +
                              ", a floor of 50.00";
    if (c.max_loss) {
      EXPECT_THAT(html, HasSubstr(floor));
    } else {
      EXPECT_THAT(html, Not(HasSubstr("Loss limit")));
    }
    // Compared as a truth value, so the phrase must also be missing when the clock is not virtual.
    EXPECT_EQ(html.find("00:02:05 on the virtual clock") != std::string::npos, c.virtual_clock);
    EXPECT_THAT(html, HasSubstr("<meta name=\"viewport\" content=\"width=device-width"));
    EXPECT_THAT(html, HasSubstr("svg { max-width: 100%; height: auto; }"));
  }
}

TEST(RunReport, AmountsHaveTwoDecimals) {
  struct Case {
    double value;
    const char* currency;
    const char* shown;
  };
  // The double nearest to -2.675 is slightly smaller in magnitude, so it rounds to -2.67 and not
  // -2.68. An empty currency leaves no trailing space, a million gets neither exponent nor
  // separators, and infinity is written as a word.
  constexpr Case kCases[] = {
      {48, "USD", "48.00 USD"},
      {0.1, "", "0.10"},
      {-2.675, "EUR", "-2.67 EUR"},
      {1e6, "USD", "1000000.00 USD"},
      {std::numeric_limits<double>::infinity(), "USD", "inf USD"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.shown);
    EXPECT_EQ(report_amount(c.value, c.currency), c.shown);
  }
}

}  // namespace
}  // namespace orvanta::cli
