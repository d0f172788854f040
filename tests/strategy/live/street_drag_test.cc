// The street drag: worked points, waits and the tables it acts on.

#include "strategy/live/street_drag.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "simhost/recording_pointer.h"
#include "simhost/virtual_clock.h"
#include "strategy/host/pointer.h"
#include "tests/fakes/fake_host.h"

namespace orvanta {
namespace {

using fakes::HostFailure;
using simhost::PointerEvent;
using simhost::RecordingPointer;
using Kind = PointerEvent::Kind;

// Reduces the events to their kinds, so that the order of actions can be compared on its own,
// apart from points and times.
std::vector<Kind> kinds(const std::vector<PointerEvent>& events) {
  std::vector<Kind> out;
  for (const PointerEvent& e : events) out.push_back(e.kind);
  return out;
}

// The drag itself fails, as a host's pointer may.
class FailingDrag final : public PointerWrapper {
 public:
  using PointerWrapper::PointerWrapper;
  // Only the drag is replaced. The move and the press before it still reach the wrapped pointer
  // and are recorded there.
  void move_over(double, double, double) override {
    throw HostFailure("pointer failed in move_over");
  }
};

// Position n lies at x = 415 + (n - 1) * 48.7272 and y = 610 on a screen of 1366 x 768, and both
// scale with the screen: at 1920 x 1080 position 1 is 415 * 1920 / 1366 = 583.31.
TEST(MoveStreetTest, DragsBetweenTheWorkedPointsWithItsWaits) {
  struct Case {
    int width, height;
    double n, m;
    double x1, x2, y, mid_x, mid_y;  // as shown rounded to two decimals
    // The drag takes 1.0 s over four positions, in either direction, and 0.5 s over three or
    // fewer, even when start and end are the same.
    double drag_seconds;
  };
  constexpr Case kCases[] = {
      {1366, 768, 1, 5, 415, 609.91, 610, 683, 384, 1.0},
      {1366, 768, 2, 5, 463.73, 609.91, 610, 683, 384, 0.5},
      {1366, 768, 5, 1, 609.91, 415, 610, 683, 384, 1.0},
      {1366, 768, 2, 2, 463.73, 463.73, 610, 683, 384, 0.5},
      {1920, 1080, 1, 2, 583.31, 651.80, 857.81, 960, 540, 0.5},
      {1920, 1080, 5, 1, 857.27, 583.31, 857.81, 960, 540, 1.0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " " +
                 std::to_string(c.n) + "->" + std::to_string(c.m));
    // The pointer stamps its events with this clock, so waits and drags show up as time
    // differences without the test really waiting.
    simhost::VirtualClock clock(0);
    RecordingPointer pointer(clock, {c.width, c.height});
    move_street(pointer, clock, "Shuffle", "Instant Roulette", c.n, c.m);

    EXPECT_EQ(pointer.screen_size_queries(), 1);
    // Asserted, not only expected, because the lines below index the five events directly.
    ASSERT_EQ(kinds(pointer.events()),
              (std::vector<Kind>{Kind::kMoveTo, Kind::kPress, Kind::kMoveOver, Kind::kRelease,
                                 Kind::kSetPosition}));
    const std::vector<PointerEvent>& p = pointer.events();
    // The table gives points to two decimals, hence a tolerance of half a hundredth.
    EXPECT_NEAR(p[0].x, c.x1, 0.005);
    EXPECT_NEAR(p[0].y, c.y, 0.005);
    EXPECT_NEAR(p[2].x, c.x2, 0.005);
    EXPECT_NEAR(p[2].y, c.y, 0.005);
    EXPECT_EQ(p[2].seconds, c.drag_seconds);
    // After the release the pointer is set to the middle of the screen.
    EXPECT_EQ(p[4].x, c.mid_x);
    EXPECT_EQ(p[4].y, c.mid_y);
    // 1 s before the press, 0.2 s before the drag, 0.2 s after it.
    EXPECT_EQ(clock.sleeps(), (std::vector<double>{1, 0.2, 0.2}));
    EXPECT_DOUBLE_EQ(p[1].time - p[0].time, 1);
    EXPECT_DOUBLE_EQ(p[2].time - p[1].time, 0.2);
    // The drag itself moves the clock on by its duration, and the wait after it is added before
    // the release.
    EXPECT_DOUBLE_EQ(p[3].time - p[2].time, c.drag_seconds + 0.2);
  }
}

// Compared exactly: position 2 is 463.7272 and must not reach the pointer as 463.73. The first
// expectation multiplies and divides by the width in the order of the scaling, as the result of
// floating-point arithmetic can depend on it.
TEST(MoveStreetTest, PassesTheUnroundedPoint) {
  simhost::VirtualClock clock(0);
  RecordingPointer pointer(clock, {1366, 768});
  move_street(pointer, clock, "BCGame", "BCGame Roulette", 2, 3);
  EXPECT_EQ(pointer.events()[0].x, (415 + 1 * 48.7272) * 1366 / 1366);
  EXPECT_EQ(pointer.events()[2].x, 415 + 2 * 48.7272);
}

// Both names must be known, and they are matched with their case: "bcgame" and "instant roulette"
// do nothing. Every casino is tried with every table, so a known name paired with an unknown one
// is covered too.
TEST(MoveStreetTest, ActsOnEveryPairOfKnownCasinoAndTableOnly) {
  struct Name {
    const char* text;
    bool known;
  };
  constexpr Name kCasinos[] = {{"BCGame", true},    {"Shuffle", true}, {"Stake_com", true},
                               {"Stake_us", false}, {"bcgame", false}, {"", false}};
  constexpr Name kTables[] = {{"BCGame Roulette", true},
                              {"Immersive Roulette", true},
                              {"Instant Roulette", true},
                              {"Pragmatic Roulette Classic", false},
                              {"instant roulette", false}};
  for (const Name& casino : kCasinos) {
    for (const Name& table : kTables) {
      SCOPED_TRACE(std::string(casino.text) + " / " + table.text);
      const bool known = casino.known && table.known;
      simhost::VirtualClock clock(0);
      RecordingPointer pointer(clock, {1366, 768});
      move_street(pointer, clock, casino.text, table.text, 1, 3);
      // For an unknown pair the function returns before it even asks for the screen size; a known
      // one gives five events and three waits.
      EXPECT_EQ(pointer.screen_size_queries(), known ? 1 : 0);
      EXPECT_EQ(pointer.events().size(), known ? 5u : 0u);
      EXPECT_EQ(clock.sleeps().size(), known ? 3u : 0u);
    }
  }
}

// The positions are checked first: a NaN throws before the screen size is asked for, so the
// pointer has not moved and no button is down.
TEST(MoveStreetTest, NonFinitePositionsFailBeforeThePointerMoves) {
  simhost::VirtualClock clock(0);
  RecordingPointer pointer(clock, {1366, 768});
  EXPECT_THROW(move_street(pointer, clock, "Shuffle", "Instant Roulette",
                           std::numeric_limits<double>::quiet_NaN(), 2),
               std::invalid_argument);
  EXPECT_EQ(pointer.screen_size_queries(), 0);
  EXPECT_TRUE(pointer.events().empty());
}

// The host's exception reaches the caller unchanged. Nothing after the drag runs, so the recorded
// events end with the press, without a release or the move to the middle.
TEST(MoveStreetTest, PointerFailurePassesThroughWithTheButtonPressed) {
  simhost::VirtualClock clock(0);
  RecordingPointer pointer(clock, {1366, 768});
  FailingDrag failing(pointer);
  EXPECT_THROW(move_street(failing, clock, "Shuffle", "Instant Roulette", 1, 2), HostFailure);
  EXPECT_EQ(pointer.screen_size_queries(), 1);
  EXPECT_EQ(kinds(pointer.events()), (std::vector<Kind>{Kind::kMoveTo, Kind::kPress}));
}

// A known pair costs one question for the screen size and nothing else: no events and no waits.
TEST(IsStreetMovedTest, LooksUpTheScreenForAKnownTableAndMovesNothing) {
  simhost::VirtualClock clock(0);
  RecordingPointer pointer(clock, {1366, 768});
  is_street_moved(pointer, "Stake_com", "Immersive Roulette", 1, 9);
  EXPECT_EQ(pointer.screen_size_queries(), 1);
  EXPECT_TRUE(pointer.events().empty());
  is_street_moved(pointer, "Stake_us", "Immersive Roulette", 1, 9);
  // Still 1 from the call before: the unknown casino adds no question.
  EXPECT_EQ(pointer.screen_size_queries(), 1);
  EXPECT_TRUE(pointer.events().empty());
  EXPECT_TRUE(clock.sleeps().empty());
}

}  // namespace
}  // namespace orvanta
