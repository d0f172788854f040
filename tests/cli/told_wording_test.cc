// How a notice or an error tells an amount and a range: two decimals where
// the amount is whole cents and its own digits where not, and a range or a
// list of one value as that value.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "cli/amount_format.h"
#include "cli/table_choice.h"
#include "cli/whole_number.h"

namespace orvanta::cli {
namespace {

TEST(ToldAmount, TwoDecimalsForWholeCentsElseTheDigitsThatWereGiven) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  const struct {
    double amount;
    const char* told;
  } cases[] = {
      {100, "100.00"},    {150, "150.00"},      {-5, "-5.00"}, {0, "0.00"},
      {-0.0, "0.00"},     {100.5, "100.50"},    {0.1, "0.10"}, {0.002, "0.002"},
      {0.0001, "0.0001"}, {100.004, "100.004"}, {kInf, "inf"}, {-kInf, "-inf"},
      {1e16, "1e+16"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.told);
    EXPECT_EQ(told_amount(c.amount), c.told);
  }
}

TEST(WholeNumberWanted, ARangeOfOneValueIsThatValue) {
  EXPECT_EQ(whole_number_wanted(0, 0), "0");
  EXPECT_EQ(whole_number_wanted(7, 7), "7");
  EXPECT_EQ(whole_number_wanted(2, 400), "a whole number from 2 to 400");
  std::string text = "1";
  EXPECT_EQ(whole_number(0, 0)(text), "must be 0, not '1'");
  text = "0";
  EXPECT_EQ(whole_number(0, 0)(text), "");
}

TEST(ChipWanted, TheChipsWithTwoDecimalsOrTheOneChip) {
  TableChoice choice;
  choice.casino = "C";
  choice.table = "T";
  choice.currency = "USD";
  EXPECT_EQ(chip_wanted(choice, {0.1, 0.5, 1}), "a chip of C / T in USD (0.10, 0.50, 1.00)");
  EXPECT_EQ(chip_wanted(choice, {5}), "5.00, the one chip of C / T in USD");
}

}  // namespace
}  // namespace orvanta::cli
