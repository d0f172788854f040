// The opening observation against scripted table results.

#include "strategy/live/opening_observation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/fakes/fake_host.h"

namespace orvanta {
namespace {

using fakes::FakeHost;
using fakes::HostFailure;

TEST(BetOnStreetsTest, ObservesUntilTwoStreetsAreKnown) {
  struct Case {
    std::vector<int> results;
    std::vector<Street> last_two;
    std::vector<Street> streets;
  };
  const std::vector<int> thirteen_in_4(13, 14);
  const std::vector<int> thirteen_in_0(13, 2);
  const std::vector<int> thirteen_zeros(13, 0);
  // A result n above zero lies in street (n - 1) / 3, so 5 gives 1 and 20 gives 6. The newest
  // street is listed first. Zeros and repeats of a known street do not count: 5, 0, 6 and 4 leave
  // just street 1 known, until 36 adds 11. There are ten streets to bet on even when fewer than
  // two are known, because the lowest others drop out: street 4 alone also drops 0, and thirteen
  // zeros drop 0 and 1.
  const Case kCases[] = {
      {{5, 20}, {6, 1}, {0, 2, 3, 4, 5, 7, 8, 9, 10, 11}},
      {{20, 5}, {1, 6}, {0, 2, 3, 4, 5, 7, 8, 9, 10, 11}},
      {{0, 5, 5, 20}, {6, 1}, {0, 2, 3, 4, 5, 7, 8, 9, 10, 11}},
      {{5, 0, 6, 4, 36}, {11, 1}, {0, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
      {thirteen_in_4, {4}, {1, 2, 3, 5, 6, 7, 8, 9, 10, 11}},
      {thirteen_in_0, {0}, {2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
      {thirteen_zeros, {}, {2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(fakes::list(c.results));
    FakeHost host;
    host.table.results.assign(c.results.begin(), c.results.end());
    host.table.results.push_back(33);  // never read

    const StreetChoice choice = bet_on_streets(host.table, host.clock, 1);
    EXPECT_EQ(choice.last_two_strts_hit, c.last_two);
    EXPECT_EQ(choice.streets, c.streets);

    // Every observation, the first included, follows half a second's wait.
    std::vector<std::string> expected;
    for (std::size_t i = 1; i <= c.results.size(); ++i) {
      expected.push_back("sleep(0.5)");
      expected.push_back("result_check(" + std::to_string(i) + ")");
    }
    EXPECT_EQ(host.log.texts(), expected);
    // Just the 33 is left, so observing stopped at the second distinct street or at the thirteenth
    // result.
    EXPECT_EQ(host.table.results.size(), 1u);
  }
}

TEST(BetOnStreetsTest, CountsTheObservationIndexFromBeginToThirteen) {
  FakeHost host;
  host.table.results = {7, 7, 7};
  // Starting at 12 leaves two observations, 12 and 13, and both fall in street 2.
  const StreetChoice choice = bet_on_streets(host.table, host.clock, 12);
  EXPECT_EQ(choice.last_two_strts_hit, (std::vector<Street>{2}));
  EXPECT_EQ(host.log.texts(), (std::vector<std::string>{"sleep(0.5)", "result_check(12)",
                                                        "sleep(0.5)", "result_check(13)"}));
}

TEST(BetOnStreetsTest, BeginAboveThirteenObservesNothingAndFails) {
  FakeHost host;
  EXPECT_THROW(bet_on_streets(host.table, host.clock, 14), std::invalid_argument);
  // The throw must come before the first wait or table read.
  EXPECT_TRUE(host.log.texts().empty());
}

TEST(BetOnStreetsTest, ResultCheckFailurePassesThrough) {
  FakeHost host;
  // These two results would end the observation normally, so the exception can only come from the
  // injected failure.
  host.table.results = {5, 20};
  host.faults.fail_on = "result_check";
  host.faults.fail_after = 1;
  EXPECT_THROW(bet_on_streets(host.faults, host.clock, 1), HostFailure);
}

}  // namespace
}  // namespace orvanta
