// The Win32 pointer, against the system's own view of the pointer and the
// buttons (under Wine: its desktop without a display, 1024 x 768).

#include "platform/win32_pointer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numeric>
#include <stdexcept>
#include <vector>

#include "platform/system_pointer.h"
#include "platform/windows.h"
#include "simhost/virtual_clock.h"

namespace orvanta {
namespace {

// Checks the pointer from make_win32_pointer by asking Windows, through GetCursorPos and
// GetAsyncKeyState, what an action really did. Waits go to the virtual clock, so timed movements
// take no real time and their sleeps can be counted. The desktop has one pointer for all tests, so
// a test that needs a known start places it first. A failed query in cursor() fails the test and
// leaves -1, -1, which no expected position equals.
POINT cursor() {
  POINT point{-1, -1};
  EXPECT_TRUE(GetCursorPos(&point));
  return point;
}

class Win32PointerTest : public testing::Test {
 protected:
  simhost::VirtualClock clock_;
  // Members are built in the order declared: the clock must exist before the pointer that is given
  // it, and screen_ is read from the finished pointer. Destruction runs the other way, so the
  // clock outlives the pointer.
  std::unique_ptr<Pointer> pointer_ = make_win32_pointer(clock_);
  ScreenSize screen_ = pointer_->screen_size();
};

TEST_F(Win32PointerTest, TheScreenHasASize) {
  EXPECT_GT(screen_.width, 0);
  EXPECT_GT(screen_.height, 0);
  EXPECT_EQ(system_pointer().screen_size().width, screen_.width);
}

TEST_F(Win32PointerTest, MovesAndPlacementsLandOnTheNearestPixel) {
  // The last pixel is one less than the size: on a screen 1024 wide it is 1023, and the case that
  // asks for right + 500 = 1523 must also end at 1023.
  const double right = screen_.width - 1;
  const double bottom = screen_.height - 1;
  struct Case {
    const char* name;
    double x, y;
    long want_x, want_y;
  };
  const Case kCases[] = {
      {"origin", 0, 0, 0, 0},
      {"inside", 100, 200, 100, 200},
      {"fractions round to the nearest", 100.4, 200.6, 100, 201},
      {"far corner", right, bottom, static_cast<long>(right), static_cast<long>(bottom)},
      {"beyond the screen stops at its edge", right + 500, -40, static_cast<long>(right), 0},
  };
  for (const bool place : {false, true}) {
    for (const auto& c : kCases) {
      SCOPED_TRACE(std::string(place ? "set_position, " : "move_to, ") + c.name);
      if (place) {
        pointer_->set_position(c.x, c.y);
      } else {
        pointer_->move_to(c.x, c.y);
      }
      const POINT at = cursor();
      EXPECT_EQ(at.x, c.want_x);
      EXPECT_EQ(at.y, c.want_y);
    }
  }
}

TEST_F(Win32PointerTest, AMovementOverATimeWalksTheLineOnTheClock) {
  pointer_->set_position(10, 10);
  std::vector<POINT> seen;  // where the pointer stood at the end of each wait
  clock_.on_sleep([&](double) { seen.push_back(cursor()); });
  // 100 pixels across and 50 down in 0.5 seconds make 50 steps of 2 and 1 pixels.
  pointer_->move_over(110, 60, 0.5);

  const POINT end = cursor();
  EXPECT_EQ(end.x, 110);
  EXPECT_EQ(end.y, 60);
  EXPECT_NEAR(clock_.now(), 0.5, 1e-9);
  ASSERT_EQ(seen.size(), 50u);  // steps of a hundredth of a second
  // The first wait ends with the pointer still at the start, so entry i stands at 10 + 2i, 10 + i.
  // The last entry, i = 49, is 108, 59; the end point 110, 60 is reached only after the last wait.
  EXPECT_EQ(seen.front().x, 10);
  for (std::size_t i = 1; i < seen.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(seen[i].x, 10 + static_cast<long>(2 * i));
    EXPECT_EQ(seen[i].y, 10 + static_cast<long>(i));
  }
}

TEST_F(Win32PointerTest, AMovementOfNoTimeIsAMoveAtOnce) {
  pointer_->set_position(10, 10);
  pointer_->move_over(300, 40, 0);
  EXPECT_EQ(cursor().x, 300);
  EXPECT_EQ(cursor().y, 40);
  EXPECT_TRUE(clock_.sleeps().empty());
}

TEST_F(Win32PointerTest, PressAndReleaseHoldThePrimaryButton) {
  // GetAsyncKeyState names physical buttons.
  const int primary = GetSystemMetrics(SM_SWAPBUTTON) ? VK_RBUTTON : VK_LBUTTON;
  pointer_->set_position(50, 50);
  pointer_->press();
  // The high bit says that the button is down now; the mask leaves out the low bit, which says
  // nothing dependable about that.
  EXPECT_NE(GetAsyncKeyState(primary) & 0x8000, 0);
  pointer_->release();
  EXPECT_EQ(GetAsyncKeyState(primary) & 0x8000, 0);
}

TEST_F(Win32PointerTest, CoordinatesAndDurationsMustBeFiniteNumbers) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double infinity = std::numeric_limits<double>::infinity();
  pointer_->set_position(10, 10);
  EXPECT_THROW(pointer_->move_to(nan, 10), std::invalid_argument);
  EXPECT_THROW(pointer_->set_position(10, infinity), std::invalid_argument);
  // Finite but still refused, unlike a point 500 pixels beyond the edge, which is moved to the
  // edge.
  EXPECT_THROW(pointer_->move_to(2e6, 10), std::invalid_argument);
  EXPECT_THROW(pointer_->move_over(20, 20, infinity), std::invalid_argument);
  EXPECT_THROW(pointer_->move_over(20, 20, nan), std::invalid_argument);
  // A refused call must throw before it acts: had move_over to 20, 20 started before checking its
  // duration, the pointer or the list of sleeps would show it.
  EXPECT_EQ(cursor().x, 10);
  EXPECT_TRUE(clock_.sleeps().empty());
}

}  // namespace
}  // namespace orvanta
