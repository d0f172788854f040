// The host's own time: who builds the host says how it passes.

#include "simhost/host_time.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "simhost/catalogue.h"
#include "simhost/recording_pointer.h"
#include "simhost/simulated_table.h"
#include "simhost/virtual_clock.h"
#include "wheel/wheel.h"

namespace orvanta::simhost {
namespace {

using wheel::ScriptedSpins;

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Given as sleeps on the clock, the table's waits for its phases and the
// pointer's movement show among the clock's sleeps; on the virtual clock as
// the host's time they do not, and the clock moves on the same.
TEST(HostTime, SleepsOnTheClockOrMovesTheVirtualClockOn) {
  for (const bool as_sleeps : {true, false}) {
    SCOPED_TRACE(as_sleeps ? "sleeping host time" : "virtual clock");
    VirtualClock clock;
    SleepingHostTime sleeping(clock);
    HostTime& host_time = as_sleeps ? static_cast<HostTime&>(sleeping) : clock;
    ScriptedSpins wheel({20});
    SimulatedTableOptions options;
    options.history = std::vector<int>{7};
    SimulatedTable table(Catalogue::builtin(), wheel, clock, host_time, options);
    RecordingPointer pointer(clock, host_time);

    EXPECT_TRUE(table.bet_time_closed());
    EXPECT_TRUE(table.can_I_bet());
    pointer.move_over(1, 1, 0.5);
    pointer.move_over(2, 2, 0);
    EXPECT_DOUBLE_EQ(clock.now(), 35.5);
    if (as_sleeps) {
      EXPECT_THAT(clock.sleeps(), ElementsAre(25, 10, 0.5));
    } else {
      EXPECT_THAT(clock.sleeps(), IsEmpty());
    }
    EXPECT_EQ(table.spins_settled(), 1);
  }
}

}  // namespace
}  // namespace orvanta::simhost
