// The rules of the ten-street bet against the layout's streets.

#include "strategy/rules/ten_street_bet.h"

#include <gtest/gtest.h>

#include "strategy/rules/streets.h"

namespace orvanta {
namespace {

// The bet covers the streets 1 to 10 of the layout (4-6 to 31-33): a pocket
// wins exactly when its street is one of them.
TEST(TenStreetBet, APocketWinsOnTheTenStreetsAlone) {
  int winning = 0;
  for (int pocket = 0; pocket < kPockets; ++pocket) {
    SCOPED_TRACE(pocket);
    const Street street = find_street(pocket);
    const bool on_the_streets = street >= 1 && street <= 10;
    EXPECT_EQ(is_winning_pocket(pocket), on_the_streets);
    EXPECT_EQ(is_winning_pocket(static_cast<double>(pocket)), on_the_streets);
    winning += on_the_streets ? 1 : 0;
  }
  EXPECT_EQ(winning, kWinningPockets);
  EXPECT_FALSE(is_winning_pocket(kPockets));
}

TEST(TenStreetBet, TheChancesAreThoseOfThePockets) {
  EXPECT_EQ(kWinChance, 30.0 / 37.0);
  EXPECT_EQ(kLossChance, 7.0 / 37.0);
}

}  // namespace
}  // namespace orvanta
