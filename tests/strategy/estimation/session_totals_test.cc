// The total result of several runs: one session is the run's own
// distribution, small distributions against a plain sum over every way the
// runs can end, the live rule's totals against sampled sessions, the same
// bits on any threads, and the refusals.

#include "strategy/estimation/session_totals.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <numeric>
#include <stdexcept>
#include <string>
#include <vector>

#include "strategy/estimation/live_odds.h"
#include "strategy/estimation/wilson.h"
#include "wheel/wheel.h"

namespace orvanta {
namespace {

using ::testing::HasSubstr;
using ::testing::ThrowsMessage;

// The totals of `sessions` runs, one run added at a time over every total
// so far: no grid, no squaring, no trimming.
std::map<std::int64_t, double> summed_one_by_one(const std::vector<BalanceChance>& one_run,
                                                 double initial, long long sessions) {
  std::map<std::int64_t, double> totals{{0, 1.0}};
  for (long long s = 0; s < sessions; ++s) {
    std::map<std::int64_t, double> next;
    for (const auto& [total, chance] : totals) {
      for (const BalanceChance& end : one_run) {
        next[total + std::llround(end.balance * 100) - std::llround(initial * 100)] +=
            chance * end.chance;
      }
    }
    totals = std::move(next);
  }
  return totals;
}

double chance_at_or_below(const SessionTotals& totals, std::int64_t cents) {
  double chance = 0;
  for (const TotalChance& total : totals.totals) {
    if (total.cents <= cents) chance += total.chance;
  }
  return chance;
}

// Every result from -1.00 to 0.99 alike: totals wide enough to be worked
// out in several pieces.
std::vector<BalanceChance> every_cent() {
  std::vector<BalanceChance> ends;
  for (int cents = -100; cents < 100; ++cents) ends.push_back({100 + cents / 100.0, 1 / 200.0});
  return ends;
}

// Small distributions whose totals follow by hand or by the plain sum: a
// fair coin of one cent either way, steps of 20 cents from a start that is
// not on the grid's origin, a lopsided one with gaps, one wide and even, and
// one ending only.
TEST(SessionTotals, AgreeWithThePlainSum) {
  struct Case {
    const char* name;
    std::vector<BalanceChance> one_run;
    double initial;
    long long sessions;
  };
  const std::vector<Case> kCases = {
      {"coin, 3", {{99.99, 0.5}, {100.01, 0.5}}, 100, 3},
      {"coin, 64", {{99.99, 0.5}, {100.01, 0.5}}, 100, 64},
      {"twenty cents, 5", {{49.9, 0.25}, {50.1, 0.25}, {50.5, 0.5}}, 50.3, 5},
      {"gaps, 7", {{40, 0.3}, {40.02, 0.05}, {110, 0.6}, {111.4, 0.05}}, 100, 7},
      {"coin, 1000", {{99.99, 0.5}, {100.01, 0.5}}, 100, 1000},
      {"three ends, 60", {{40, 0.3}, {40.02, 0.1}, {110, 0.6}}, 100, 60},
      {"every cent, 6", every_cent(), 100, 6},
      {"one end, 9", {{97.5, 1.0}}, 100, 9},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const SessionTotals totals = session_totals(c.one_run, c.initial, c.sessions);
    const auto plain = summed_one_by_one(c.one_run, c.initial, c.sessions);
    double ahead = 0, behind = 0, even = 0, mean = 0;
    for (const auto& [total, chance] : plain) {
      (total > 0 ? ahead : total < 0 ? behind : even) += chance;
      mean += chance * static_cast<double>(total) / 100;
    }
    std::map<std::int64_t, double> kept;
    for (const TotalChance& total : totals.totals) kept[total.cents] = total.chance;
    // Every kept total is one of the plain sum's, with its chance; what is
    // not kept is within the trimmed chance.
    double missing = 0;
    for (const auto& [total, chance] : plain) {
      const auto found = kept.find(total);
      if (found == kept.end()) {
        missing += chance;
        continue;
      }
      EXPECT_NEAR(found->second, chance, 1e-12 * chance + totals.left_out) << total;
      kept.erase(found);
    }
    EXPECT_TRUE(kept.empty());
    EXPECT_LE(missing, totals.left_out * (1 + 1e-9) + 1e-300);
    EXPECT_LE(totals.left_out, 1e-16);
    EXPECT_NEAR(totals.ahead, ahead, 1e-13);
    EXPECT_NEAR(totals.behind, behind, 1e-13);
    EXPECT_NEAR(totals.even, even, 1e-13);
    EXPECT_NEAR(totals.expected_total, mean, 1e-9 * (1 + std::fabs(mean)));
  }
}

// The percentiles are the smallest totals whose chance at or below reaches
// the share: the coin's three sessions end at -3, -1, 1 or 3 cents with
// chances 1/8, 3/8, 3/8, 1/8.
TEST(SessionTotals, Percentiles) {
  const SessionTotals coin = session_totals({{99.99, 0.5}, {100.01, 0.5}}, 100, 3);
  struct Case {
    double q;
    std::int64_t cents;
  };
  constexpr Case kCases[] = {{0.05, -3}, {0.125, -3}, {0.13, -1}, {0.5, -1},
                             {0.51, 1},  {0.95, 3},   {1.0, 3}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.q);
    EXPECT_EQ(total_percentile(coin, c.q), c.cents);
  }
  EXPECT_DOUBLE_EQ(coin.ahead, 0.5);
  EXPECT_DOUBLE_EQ(coin.even, 0);
}

constexpr double kNoLimit = std::numeric_limits<double>::infinity();

// One session is the run itself: each final balance less the initial
// balance, with its chance, to the last bit; ahead is every balance above
// the start, "Won" among them.
TEST(SessionTotals, OneSessionIsTheRun) {
  for (const char* mode : {"Agressive", "Conservative"}) {
    SCOPED_TRACE(mode);
    const LiveOdds odds = live_odds(live_rule(0.1, 3, mode, 100, 10, 50, 1.0));
    const SessionTotals totals = session_totals(odds.final_balances, 100, 1);
    ASSERT_EQ(totals.totals.size(), odds.final_balances.size());
    double ahead = 0;
    for (std::size_t i = 0; i < totals.totals.size(); ++i) {
      const BalanceChance& end = odds.final_balances[i];
      EXPECT_EQ(totals.totals[i].cents, std::llround((end.balance - 100) * 100));
      EXPECT_EQ(totals.totals[i].chance, end.chance);
      if (end.balance > 100) ahead += end.chance;
    }
    EXPECT_EQ(totals.ahead, ahead);
    EXPECT_GE(totals.ahead, odds.won);
    EXPECT_EQ(totals.left_out, 0);
    EXPECT_NEAR(totals.expected_total, odds.expected_final_balance - 100, 1e-9);
  }
}

// A few sessions of the live rule against 10^5 sampled sessions on a seeded
// wheel: the chance of ending ahead, and the chance at or below each
// percentile and just below it, within their 99.9 % Wilson intervals; the
// mean total is the run's mean times the sessions.
TEST(SessionTotals, AgreeWithSampledSessions) {
  const LiveMoneyRule rule = live_rule(0.5, 3, "Agressive", 100, 10, 50, 10);
  const LiveOdds odds = live_odds(rule);
  constexpr std::int64_t kSampled = 100'000;
  const auto within = [](double exact, std::int64_t count) {
    const WilsonInterval interval = wilson_interval(count, kSampled, kZ999);
    // A chance of 1 may come out a rounding above it.
    EXPECT_GE(exact, interval.low - 1e-12);
    EXPECT_LE(exact, interval.high + 1e-12);
  };
  std::uint64_t seed = 2026;
  for (const long long sessions : {2, 3, 5}) {
    SCOPED_TRACE(sessions);
    const SessionTotals totals = session_totals(odds.final_balances, 100, sessions);
    EXPECT_NEAR(totals.expected_total,
                static_cast<double>(sessions) * (odds.expected_final_balance - 100), 1e-9);
    std::vector<std::int64_t> sampled(kSampled);
    wheel::SeededWheel wheel(++seed);
    for (std::int64_t& total : sampled) {
      total = 0;
      for (long long s = 0; s < sessions; ++s) {
        total += std::llround((play_live_money(wheel, rule).balance - 100) * 100);
      }
    }
    const auto count = [&](const std::function<bool(std::int64_t)>& holds) {
      std::int64_t n = 0;
      for (const std::int64_t total : sampled) n += holds(total) ? 1 : 0;
      return n;
    };
    within(totals.ahead, count([](std::int64_t t) { return t > 0; }));
    for (const double q : {0.05, 0.5, 0.95}) {
      SCOPED_TRACE(q);
      const std::int64_t cut = total_percentile(totals, q);
      within(chance_at_or_below(totals, cut), count([cut](std::int64_t t) { return t <= cut; }));
      within(chance_at_or_below(totals, cut - 1), count([cut](std::int64_t t) { return t < cut; }));
    }
  }
}

// One run's chances add up to one only up to their rounding, and a
// thousand sessions multiply that excess a thousandfold: the chances of
// ending ahead, behind and even still add up to one, none passing it.
TEST(SessionTotals, ChancesAddUpToOneAndNonePassesIt) {
  struct Case {
    const char* mode;
    double initial_balance, goal, max_loss;
    long long sessions;
  };
  constexpr Case kCases[] = {
      {"Conservative", 100, 10, 50, 1000},  // one run's chances add up to above one
      {"Conservative", 100, 10, 50, 3},
      {"Agressive", 100, 10, 50, 1000},
      {"Agressive", 100, 10, 50, 1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.mode) + " " + std::to_string(c.initial_balance) + " sessions " +
                 std::to_string(c.sessions));
    const LiveOdds odds =
        live_odds(live_rule(0.1, 3, c.mode, c.initial_balance, c.goal, c.max_loss, 1e9));
    const SessionTotals totals = session_totals(odds.final_balances, c.initial_balance, c.sessions);
    for (const double part : {totals.ahead, totals.behind, totals.even}) {
      EXPECT_GE(part, 0);
      EXPECT_LE(part, 1);
    }
    const double parts = totals.ahead + totals.behind + totals.even;
    EXPECT_LE(parts, 1);
    EXPECT_GE(parts, 1 - totals.left_out - 1e-14);
  }
}

// The totals by repeated squaring as plain loops: each product adds a
// scaled copy of one factor for each chance above zero of the other (the
// one with fewer of them, as session_totals picks it) by rising index, and
// drops the tails that add up to at most kSessionTailTrim at each end.
std::map<std::int64_t, double> squared_plainly(const std::vector<BalanceChance>& one_run,
                                               double initial, long long sessions) {
  struct Plain {
    std::int64_t start;
    std::vector<double> chance;
  };
  const auto result = [initial](const BalanceChance& end) {
    return std::llround((end.balance - initial) * 100);
  };
  const std::int64_t low = result(one_run.front());
  std::int64_t step = 0;
  for (const BalanceChance& end : one_run) step = std::gcd(step, result(end) - low);
  if (step == 0) step = 1;
  const auto point = [&](const BalanceChance& end) {
    return static_cast<std::size_t>((result(end) - low) / step);
  };
  Plain run{0, std::vector<double>(point(one_run.back()) + 1)};
  for (const BalanceChance& end : one_run) run.chance[point(end)] = end.chance;
  const auto product = [](const Plain& x, const Plain& y) {
    const auto nonzero = [](const Plain& g) {
      return static_cast<std::size_t>(
          std::count_if(g.chance.begin(), g.chance.end(), [](double p) { return p != 0; }));
    };
    const bool x_first = nonzero(x) * y.chance.size() <= nonzero(y) * x.chance.size();
    const Plain& a = x_first ? x : y;
    const Plain& b = x_first ? y : x;
    Plain out{x.start + y.start, std::vector<double>(a.chance.size() + b.chance.size() - 1)};
    for (std::size_t i = 0; i < a.chance.size(); ++i) {
      if (a.chance[i] == 0) continue;
      for (std::size_t j = 0; j < b.chance.size(); ++j)
        out.chance[i + j] += a.chance[i] * b.chance[j];
    }
    std::size_t first = 0, last = out.chance.size();
    for (double dropped = 0; first + 1 < last && dropped + out.chance[first] <= kSessionTailTrim;) {
      dropped += out.chance[first++];
    }
    for (double dropped = 0;
         last > first + 1 && dropped + out.chance[last - 1] <= kSessionTailTrim;) {
      dropped += out.chance[--last];
    }
    out.start += static_cast<std::int64_t>(first);
    out.chance.assign(out.chance.begin() + static_cast<std::ptrdiff_t>(first),
                      out.chance.begin() + static_cast<std::ptrdiff_t>(last));
    return out;
  };
  Plain power = run, sum{};
  bool have_sum = false;
  for (long long left = sessions;;) {
    if (left & 1) {
      sum = have_sum ? product(sum, power) : power;
      have_sum = true;
    }
    left >>= 1;
    if (left == 0) break;
    power = product(power, power);
  }
  std::map<std::int64_t, double> totals;
  for (std::size_t k = 0; k < sum.chance.size(); ++k) {
    if (sum.chance[k] != 0) {
      totals[sessions * low + (sum.start + static_cast<std::int64_t>(k)) * step] = sum.chance[k];
    }
  }
  return totals;
}

// The products are worked out many outputs at a time, in vectors where the
// processor has them, yet each chance is the plain loops' to the last bit:
// wide and narrow factors, gaps, the live rule's runs.
TEST(SessionTotals, SameBitsAsPlainLoops) {
  const LiveOdds conservative = live_odds(live_rule(0.1, 3, "Conservative", 100, 10, 50, 1.0));
  const LiveOdds agressive = live_odds(live_rule(0.1, 3, "Agressive", 100, 10, 50, 200));
  struct Case {
    const char* name;
    std::vector<BalanceChance> one_run;
    double initial;
    long long sessions;
  };
  const std::vector<Case> kCases = {
      {"every cent, 6", every_cent(), 100, 6},
      {"three ends, 60", {{40, 0.3}, {40.02, 0.1}, {110, 0.6}}, 100, 60},
      {"coin, 1000", {{99.99, 0.5}, {100.01, 0.5}}, 100, 1000},
      {"Conservative, 3", conservative.final_balances, 100, 3},
      {"Conservative, 37", conservative.final_balances, 100, 37},
      {"Agressive, 100", agressive.final_balances, 100, 100},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const SessionTotals totals = session_totals(c.one_run, c.initial, c.sessions);
    const auto plain = squared_plainly(c.one_run, c.initial, c.sessions);
    ASSERT_EQ(totals.totals.size(), plain.size());
    auto expected = plain.begin();
    for (const TotalChance& total : totals.totals) {
      ASSERT_EQ(total.cents, expected->first);
      ASSERT_EQ(total.chance, expected->second) << total.cents;
      ++expected;
    }
  }
}

// Spread over tasks run in any order, the totals are the same to the bit.
TEST(SessionTotals, SameOnAnyThreads) {
  const LiveOdds odds = live_odds(live_rule(0.1, 3, "Agressive", 100, 10, 50, 200));
  SessionTotalsOptions backwards;
  std::size_t tasks = 0;
  backwards.for_each = [&tasks](std::size_t count, const std::function<void(std::size_t)>& task) {
    for (std::size_t i = count; i-- > 0;) task(i);
    tasks += count;
  };
  // Products large enough to be spread.
  const SessionTotals alone = session_totals(odds.final_balances, 100, 100);
  const SessionTotals spread = session_totals(odds.final_balances, 100, 100, backwards);
  EXPECT_GT(tasks, 0U);
  ASSERT_EQ(alone.totals.size(), spread.totals.size());
  for (std::size_t i = 0; i < alone.totals.size(); ++i) {
    EXPECT_EQ(alone.totals[i].cents, spread.totals[i].cents);
    EXPECT_EQ(alone.totals[i].chance, spread.totals[i].chance);
  }
  EXPECT_EQ(alone.ahead, spread.ahead);
  EXPECT_EQ(alone.left_out, spread.left_out);
  EXPECT_EQ(alone.multiply_adds, spread.multiply_adds);
}

TEST(SessionTotals, Refusals) {
  const std::vector<BalanceChance> coin = {{99.99, 0.5}, {100.01, 0.5}};
  struct Case {
    const char* name;
    std::vector<BalanceChance> one_run;
    double initial;
    long long sessions;
    const char* message;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<Case> kCases = {
      {"no sessions", coin, 100, 0, "sessions must be from 1 to 1000, got 0"},
      {"too many sessions", coin, 100, 1001, "sessions must be from 1 to 1000, got 1001"},
      {"no balance", {}, 100, 2, "at least one final balance"},
      {"part of a cent", {{99.995, 1}}, 100, 2, "99.995000 is not a whole number of cents"},
      {"initial part of a cent", coin, 100.001, 2, "initial_balance 100.001000 is not a whole"},
      {"NaN initial", coin, nan, 2, "initial_balance must be a finite amount"},
      {"infinite balance", {{kNoLimit, 1}}, 100, 2, "final balance must be a finite amount"},
      {"huge balance", {{1e15, 1}}, 100, 2, "too large to count in cents"},
      {"falling", {{100.01, 0.5}, {99.99, 0.5}}, 100, 2, "the final balances must rise"},
      {"repeated", {{100.01, 0.5}, {100.01, 0.5}}, 100, 2, "the final balances must rise"},
      {"negative chance", {{99.99, -0.5}, {100.01, 1.5}}, 100, 2, "must be a finite number"},
      {"NaN chance", {{99.99, nan}}, 100, 2, "must be a finite number"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_THAT([&] { session_totals(c.one_run, c.initial, c.sessions); },
                ThrowsMessage<std::invalid_argument>(HasSubstr(c.message)));
  }
  SessionTotalsOptions little;
  little.max_work = 100;
  EXPECT_THAT([&] { session_totals(coin, 100, 200, little); },
              ThrowsMessage<std::length_error>(HasSubstr("more than 100 multiply-adds")));
  EXPECT_THAT(
      [&] {
        session_totals({{0.01, 0.4}, {0.02, 0.1}, {1e12, 0.5}}, 100, 2);
      },
      ThrowsMessage<std::length_error>(HasSubstr("grid points, more than 50000000")));
  const SessionTotals one = session_totals(coin, 100, 1);
  EXPECT_THROW(total_percentile(one, 0), std::invalid_argument);
  EXPECT_THROW(total_percentile(one, 1.5), std::invalid_argument);
}

}  // namespace
}  // namespace orvanta
