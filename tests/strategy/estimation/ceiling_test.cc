// The ceiling against what is known of the best staking on a wheel that
// favours the house: flat stakes on even money are the gambler's ruin, bold
// play is best on even money, nothing beats a fair game; against a plain
// value iteration (ceiling_reference.h) on small grids; and its answer on
// any threads.

#include "strategy/estimation/ceiling.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "parallel/thread_pool.h"
#include "tests/strategy/estimation/ceiling_reference.h"

namespace orvanta {
namespace {

using testing_reference::reference_ceiling;
using testing_reference::reference_policy_chance;

constexpr double kNoLimit = std::numeric_limits<double>::infinity();
constexpr WheelBet kEvenMoney = kSingleBets[6];
constexpr double kRed = 18.0 / 37;

TEST(CeilingTest, FlatStakesOnEvenMoneyAreTheGamblersRuin) {
  // A limit of one unit leaves flat stakes as the only policy.
  const WheelBet bets[] = {kEvenMoney};
  for (const std::int64_t target : {1, 2, 10, 37, 60}) {
    const GridCeiling ceiling = grid_ceiling({0, target, 1}, bets);
    const double ratio = (1 - kRed) / kRed;
    for (std::int64_t j = 0; j <= target; ++j) {
      SCOPED_TRACE("target " + std::to_string(target) + ", state " + std::to_string(j));
      const double ruin = (1 - std::pow(ratio, static_cast<double>(j))) /
                          (1 - std::pow(ratio, static_cast<double>(target)));
      EXPECT_NEAR(ceiling.chance[static_cast<std::size_t>(j)], ruin, 1e-12);
    }
  }
}

// Bold play on even money towards 2^k units: at x = 0.b1 b2 b3 ... (binary,
// as a share of the target) it wins p * (q or p for each earlier digit 1 or
// 0), summed over the digits 1.
double bold_play_chance(std::int64_t j, int k) {
  double chance = 0;
  double reach = 1;
  for (int digit = k - 1; digit >= 0; --digit) {
    if ((j >> digit) & 1) {
      chance += reach * kRed;
      reach *= 1 - kRed;
    } else {
      reach *= kRed;
    }
  }
  return chance;
}

TEST(CeilingTest, BoldPlayIsBestOnEvenMoney) {
  const WheelBet bets[] = {kEvenMoney};
  for (const int k : {1, 3, 6, 10}) {
    const std::int64_t target = std::int64_t{1} << k;
    const GridCeiling ceiling = grid_ceiling({0, target, -1}, bets);
    std::vector<std::int64_t> bold(static_cast<std::size_t>(target) + 1, 0);
    std::vector<int> bet(bold.size(), 0);
    for (std::int64_t j = 1; j < target; ++j) {
      bold[static_cast<std::size_t>(j)] = std::min(j, target - j);
    }
    const std::vector<double> played = reference_policy_chance({0, target, -1}, bets, bold, bet);
    for (std::int64_t j = 0; j <= target; ++j) {
      SCOPED_TRACE("2^" + std::to_string(k) + " units, state " + std::to_string(j));
      const auto i = static_cast<std::size_t>(j);
      EXPECT_NEAR(ceiling.chance[i], bold_play_chance(j, k) + (j == target ? 1 : 0), 1e-12);
      EXPECT_NEAR(played[i], ceiling.chance[i], 1e-12);
    }
  }
}

struct GridCase {
  const char* name;
  std::int64_t start, target, max_stake;
  bool ten_streets;         // else the bets below
  int first_bet, last_bet;  // a range of kSingleBets
};

constexpr GridCase kGridCases[] = {
    {"ten streets, no limit", 50, 120, -1, true, 0, 0},
    {"ten streets, a limit of 2 that binds", 60, 100, 2, true, 0, 0},
    {"ten streets, a limit of 5", 70, 160, 5, true, 0, 0},
    {"straight up alone", 30, 80, -1, false, 0, 0},
    {"split alone", 20, 70, -1, false, 1, 1},
    {"corner alone", 40, 90, -1, false, 3, 3},
    {"dozen alone", 25, 75, -1, false, 5, 5},
    {"even money with a limit of 3", 20, 50, 3, false, 6, 6},
    {"every single bet", 45, 90, -1, false, 0, 6},
    {"every single bet, small", 3, 7, -1, false, 0, 6},
    {"every single bet, a limit of 4", 30, 64, 4, false, 0, 6},
};

std::vector<WheelBet> bets_of(const GridCase& c) {
  if (c.ten_streets) return {kTenStreets};
  return {kSingleBets + c.first_bet, kSingleBets + c.last_bet + 1};
}

TEST(CeilingTest, AgreesWithPlainValueIteration) {
  for (const GridCase& c : kGridCases) {
    SCOPED_TRACE(c.name);
    const std::vector<WheelBet> bets = bets_of(c);
    const CeilingGrid grid{c.start, c.target, c.max_stake};
    const GridCeiling ceiling = grid_ceiling(grid, bets);
    const testing_reference::ReferenceCeiling reference = reference_ceiling(grid, bets);
    for (std::int64_t j = 0; j <= c.target; ++j) {
      SCOPED_TRACE("state " + std::to_string(j));
      const auto i = static_cast<std::size_t>(j);
      EXPECT_NEAR(ceiling.chance[i], reference.chance[i], 1e-12);
      EXPECT_EQ(ceiling.stake[i], reference.stake[i]);
      EXPECT_EQ(ceiling.bet[i], reference.bet[i]);
    }
    // The reported policy plays what it reports.
    const std::vector<double> played =
        reference_policy_chance(grid, bets, ceiling.stake, ceiling.bet);
    for (std::int64_t j = 0; j <= c.target; ++j) {
      EXPECT_NEAR(played[static_cast<std::size_t>(j)], ceiling.chance[static_cast<std::size_t>(j)],
                  1e-10);
    }
  }
}

TEST(CeilingTest, BoldPlayIsNotAlwaysBest) {
  // On the ten streets and on the single bets together, bold play (the
  // largest stake that one won round needs, on the bet of most pockets)
  // falls short of the ceiling somewhere.
  for (const GridCase& c : {kGridCases[0], kGridCases[8]}) {
    SCOPED_TRACE(c.name);
    const std::vector<WheelBet> bets = bets_of(c);
    const CeilingGrid grid{c.start, c.target, c.max_stake};
    const GridCeiling ceiling = grid_ceiling(grid, bets);
    std::vector<std::int64_t> bold(static_cast<std::size_t>(c.target) + 1, 0);
    std::vector<int> bet(bold.size(), static_cast<int>(bets.size()) - 1);
    const WheelBet& widest = bets.back();
    for (std::int64_t j = 0; j < c.target; ++j) {
      bold[static_cast<std::size_t>(j)] =
          std::min(j / widest.loss, (c.target - j + widest.win - 1) / widest.win);
    }
    const std::vector<double> played = reference_policy_chance(grid, bets, bold, bet);
    double shortfall = 0;
    for (std::size_t i = 0; i < played.size(); ++i) {
      EXPECT_LE(played[i], ceiling.chance[i] + 1e-12);
      shortfall = std::max(shortfall, ceiling.chance[i] - played[i]);
    }
    EXPECT_GT(shortfall, 1e-3);
  }
}

TEST(CeilingTest, MoreMoneyNeverLowersTheCeiling) {
  for (const GridCase& c : kGridCases) {
    SCOPED_TRACE(c.name);
    const std::vector<WheelBet> bets = bets_of(c);
    const GridCeiling ceiling = grid_ceiling({c.start, c.target, c.max_stake}, bets);
    for (std::size_t i = 1; i < ceiling.chance.size(); ++i) {
      EXPECT_GE(ceiling.chance[i], ceiling.chance[i - 1]) << "state " << i;
    }
  }
}

struct AmountsCase {
  double base_unit, initial_balance, goal, max_loss, max_street;
};

constexpr AmountsCase kAmounts[] = {
    {0.1, 1000, 100, 500, 200},    {0.1, 100, 10, 50, 200},   {1, 100, 37, 100, 5},
    {0.5, 200, 55.25, 80, 3},      {5, 100, 10, 50, 2000},    {0.1, 50, 13.37, 1000, 1},
    {0.01, 10, 3, 9.99, kNoLimit}, {2, 100, 7, 40, kNoLimit}, {1, 30, 100, 30, 10},
};

std::string name_of(const AmountsCase& c) {
  return std::to_string(c.base_unit) + " " + std::to_string(c.initial_balance) + "/" +
         std::to_string(c.goal) + "/" + std::to_string(c.max_loss) + " street " +
         std::to_string(c.max_street);
}

TEST(CeilingTest, NoCeilingPassesTheFairBound) {
  for (const AmountsCase& c : kAmounts) {
    SCOPED_TRACE(name_of(c));
    const CeilingAmounts amounts{c.base_unit, c.initial_balance, c.goal, c.max_loss, c.max_street};
    const double fair = fair_bound(c.initial_balance, c.goal, c.max_loss);
    const Ceiling ten = ceiling_on_ten_streets(amounts);
    const Ceiling any = ceiling_on_any_bet(amounts);
    EXPECT_LE(ten.chance, fair);
    EXPECT_LE(any.chance, fair);
    EXPECT_GT(any.chance, 0);
  }
  // On a grid, state by state.
  const GridCeiling grid = grid_ceiling({0, 200, -1}, kSingleBets);
  for (std::size_t j = 0; j < grid.chance.size(); ++j) {
    EXPECT_LE(grid.chance[j], static_cast<double>(j) / 200) << "state " << j;
  }
}

TEST(CeilingTest, FiguresOfTheDefaultTable) {
  // Balance 1000, goal 100, loss limit 500, base unit 0.1, 200 per street:
  // one bet of 50.00 per street reaches the goal on 30 pockets of 37.
  const CeilingAmounts amounts{0.1, 1000, 100, 500, 200};
  const Ceiling ten = ceiling_on_ten_streets(amounts);
  EXPECT_NEAR(ten.chance, 30.0 / 37, 1e-15);
  EXPECT_DOUBLE_EQ(ten.first_stake, 50);
  EXPECT_EQ(ten.first_bet, "ten streets");
  EXPECT_NEAR(ten.expected_rounds, 1, 1e-12);
  EXPECT_NEAR(ten.expected_loss, 500.0 / 37, 1e-9);  // the edge of the 500 staked
  EXPECT_EQ(ten.states, 6001u);
  const Ceiling any = ceiling_on_any_bet(amounts);
  EXPECT_NEAR(any.chance, 0.8247, 5e-5);
  EXPECT_GT(any.chance, ten.chance);
  EXPECT_NEAR(fair_bound(1000, 100, 500), 5.0 / 6, 1e-15);
}

TEST(CeilingTest, ExpectedLossIsTheEdgeOfWhatIsStaked) {
  // Every bet loses 1/37 of its stake on average, so a policy's expected
  // loss is 1/37 of what it stakes; with one stake per round and no limit
  // on the even-money bet of a flat grid, that is its rounds.
  const WheelBet bets[] = {kEvenMoney};
  const GridCeiling flat = grid_ceiling({20, 40, 1}, bets);
  EXPECT_NEAR(20 - flat.final_state[20], flat.rounds[20] / 37, 1e-9);
}

TEST(CeilingTest, FloorAndGoalAsTheRunSetsThem) {
  // A loss limit above the balance is the balance: the floor is zero.
  const Ceiling clamped = ceiling_on_any_bet({1, 50, 50, 1000, kNoLimit});
  const Ceiling at_balance = ceiling_on_any_bet({1, 50, 50, 50, kNoLimit});
  EXPECT_EQ(clamped.chance, at_balance.chance);
  EXPECT_EQ(clamped.states, 101u);
  // A goal met at the start: no round.
  const Ceiling met = ceiling_on_ten_streets({0.1, 100, 0, 50, 200});
  EXPECT_EQ(met.chance, 1);
  EXPECT_EQ(met.first_stake, 0);
  // A first stake past the table's limit: nothing can be played.
  const Ceiling none = ceiling_on_ten_streets({5, 100, 10, 50, 2});
  EXPECT_EQ(none.chance, 0);
  EXPECT_EQ(none.first_bet, "");
  // A floor above the balance (a loss limit below zero): no stake is covered.
  EXPECT_EQ(ceiling_on_any_bet({1, 100, 5, -kNoLimit, kNoLimit}).chance, 0);
  EXPECT_EQ(ceiling_on_any_bet({1, 100, 5, -3, kNoLimit}).chance, 0);
  EXPECT_EQ(fair_bound(100, 5, -3), 0);
}

TEST(CeilingTest, RefusesWhatItCannotWorkOut) {
  CeilingOptions small;
  small.max_states = 1000;
  EXPECT_THROW(ceiling_on_any_bet({0.1, 1000, 100, 500, 200}, small), std::length_error);
  EXPECT_THROW(ceiling_on_any_bet({0.1, 1000, kNoLimit, 500, 200}), std::length_error);
  EXPECT_THROW(ceiling_on_any_bet({0.005, 1000, 100, 500, 200}), std::invalid_argument);
  EXPECT_THROW(ceiling_on_any_bet({0.1, NAN, 100, 500, 200}), std::invalid_argument);
  EXPECT_THROW(grid_ceiling({5, 4, -1}, kSingleBets), std::invalid_argument);
  // The bounds take out the fair game's line: a bet without an edge for
  // the house is refused.
  const WheelBet fair[] = {{"fair", 1, 36, 1}};
  EXPECT_THROW(grid_ceiling({1, 4, -1}, fair), std::invalid_argument);
  // Far past the limit, refused before any work.
  const auto begin = std::chrono::steady_clock::now();
  EXPECT_THROW(ceiling_on_any_bet({0.01, 1e12, 1e12, 1e12, 200}), std::length_error);
  EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(1));
}

TEST(CeilingTest, SameAnswerOnAnyThreads) {
  const CeilingAmounts amounts{0.1, 500, 60, 300, 20};
  const Ceiling alone = ceiling_on_any_bet(amounts);
  const Ceiling ten_alone = ceiling_on_ten_streets(amounts);
  for (const unsigned threads : {1u, 3u, 8u}) {
    SCOPED_TRACE(std::to_string(threads) + " threads");
    parallel::ThreadPool pool(threads);
    CeilingOptions options;
    options.for_each = [&pool](std::size_t count, const std::function<void(std::size_t)>& task) {
      pool.for_each(count, task);
    };
    const Ceiling any = ceiling_on_any_bet(amounts, options);
    EXPECT_EQ(any.chance, alone.chance);
    EXPECT_EQ(any.first_stake, alone.first_stake);
    EXPECT_EQ(any.expected_loss, alone.expected_loss);
    EXPECT_EQ(any.expected_rounds, alone.expected_rounds);
    const Ceiling ten = ceiling_on_ten_streets(amounts, options);
    EXPECT_EQ(ten.chance, ten_alone.chance);
    EXPECT_EQ(ten.expected_rounds, ten_alone.expected_rounds);
  }
  // Tasks in reverse order.
  CeilingOptions reversed;
  reversed.for_each = [](std::size_t count, const std::function<void(std::size_t)>& task) {
    for (std::size_t i = count; i-- > 0;) task(i);
  };
  EXPECT_EQ(ceiling_on_any_bet(amounts, reversed).chance, alone.chance);
}

}  // namespace
}  // namespace orvanta
