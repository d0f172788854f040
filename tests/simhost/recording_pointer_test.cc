// The embedded host's pointer.

#include "simhost/recording_pointer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include "simhost/virtual_clock.h"

namespace orvanta::simhost {
namespace {

using Kind = PointerEvent::Kind;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The clock starts at 10, so the times show when an event is stamped: move_over is recorded at 11,
// when it begins, and its half second puts the release at 11.5. Press and release take no position
// of their own; they carry the one the last movement left.
TEST(RecordingPointer, RecordsEveryEventWithItsTime) {
  VirtualClock clock(10);
  RecordingPointer pointer(clock);
  EXPECT_EQ(pointer.screen_size().width, 1366);
  EXPECT_EQ(pointer.screen_size().height, 768);
  pointer.move_to(415, 610);
  clock.sleep(1);
  pointer.press();
  pointer.move_over(609.9, 610, 0.5);
  pointer.release();
  pointer.set_position(683, 384);
  EXPECT_THAT(pointer.events(), ElementsAre(PointerEvent{10, Kind::kMoveTo, 415, 610, 0},
                                            PointerEvent{11, Kind::kPress, 415, 610, 0},
                                            PointerEvent{11, Kind::kMoveOver, 609.9, 610, 0.5},
                                            PointerEvent{11.5, Kind::kRelease, 609.9, 610, 0},
                                            PointerEvent{11.5, Kind::kSetPosition, 683, 384, 0}));
  // The movement's half second is the pointer's own time, not a sleep.
  EXPECT_THAT(clock.sleeps(), ElementsAre(1));
  EXPECT_FALSE(pointer.pressed());
}

TEST(RecordingPointer, ScreenSizeIsConfigurable) {
  VirtualClock clock;
  RecordingPointer pointer(clock, {1920, 1080});
  EXPECT_EQ(pointer.screen_size().width, 1920);
  // With no movement yet, the pointer stands in the middle of the screen: 1920 / 2 and 1080 / 2.
  EXPECT_EQ(pointer.x(), 960);
  EXPECT_EQ(pointer.y(), 540);
  EXPECT_THROW(RecordingPointer(clock, {0, 768}), std::invalid_argument);
  // A negative duration is refused before the event is recorded, so the list is still empty below.
  EXPECT_THROW(pointer.move_over(1, 1, -1), std::invalid_argument);
  EXPECT_THAT(pointer.events(), IsEmpty());
}

}  // namespace
}  // namespace orvanta::simhost
