// The embedded host put together for a live run: which clock the run waits
// on, how the host's own time passes, that wrappers see every wait, and a
// whole run through the services it hands out.

#include "simhost/embedded_host.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/system_env.h"
#include "simhost/catalogue.h"
#include "simhost/virtual_clock.h"
#include "strategy/host/env.h"
#include "strategy/live/live_run.h"
#include "wheel/wheel.h"

namespace orvanta::simhost {
namespace {

// Counts the sleeps of the clock it wraps.
class CountingClock final : public Clock {
 public:
  explicit CountingClock(Clock& clock) : clock_(clock) {}
  double now() override { return clock_.now(); }
  void sleep(double seconds) override {
    ++sleeps;
    clock_.sleep(seconds);
  }
  LocalDate today() override { return clock_.today(); }
  int sleeps = 0;

 private:
  Clock& clock_;
};

// Counts the host's time passing through it.
class CountingHostTime final : public HostTime {
 public:
  explicit CountingHostTime(HostTime& time) : time_(time) {}
  void pass(double seconds) override {
    ++passes;
    time_.pass(seconds);
  }
  int passes = 0;

 private:
  HostTime& time_;
};

struct Wrappers {
  CountingClock* clock = nullptr;
  CountingHostTime* host_time = nullptr;
};

EmbeddedHostOptions wrapped(Wrappers& seen, Clock* real_clock) {
  EmbeddedHostOptions options;
  options.table.history = std::vector<int>{7};
  options.real_clock = real_clock;
  options.today = {2030, 5, 6};
  options.wrap_clock = [&seen](Clock& clock) {
    auto wrapper = std::make_unique<CountingClock>(clock);
    seen.clock = wrapper.get();
    return wrapper;
  };
  options.wrap_host_time = [&seen](HostTime& time) {
    auto wrapper = std::make_unique<CountingHostTime>(time);
    seen.host_time = wrapper.get();
    return wrapper;
  };
  return options;
}

// On the virtual clock the table's waits and the pointer's movements are the
// host's time, through its wrapper, and the run's sleeps go through the
// clock's wrapper: both on the one virtual clock, which records the run's
// sleeps only.
TEST(EmbeddedHost, OnTheVirtualClockTheHostsTimeIsTheClocks) {
  wheel::ScriptedSpins wheel({20});
  Wrappers seen;
  EmbeddedHost host(Catalogue::builtin(), wheel, system_env(), wrapped(seen, nullptr));
  ASSERT_NE(seen.clock, nullptr);
  ASSERT_NE(seen.host_time, nullptr);
  LiveServices services = host.services();
  EXPECT_EQ(&services.clock, seen.clock);
  EXPECT_EQ(&services.table, &host.table());
  EXPECT_EQ(&services.pointer, &host.pointer());

  EXPECT_TRUE(services.table.bet_time_closed());
  services.pointer.move_over(1, 1, 0.5);
  services.clock.sleep(2);
  EXPECT_GE(seen.host_time->passes, 2);
  EXPECT_EQ(seen.clock->sleeps, 1);
  EXPECT_EQ(host.virtual_clock().sleep_count(), 1);
  EXPECT_GT(host.virtual_clock().now(), 2.5);
  EXPECT_EQ(services.clock.today().year, 2030);
  EXPECT_EQ(services.clock.today().day, 6);
}

// On another clock (the machine's, in the command) the host sleeps on the
// run's wrapped clock, and the virtual clock stands still.
TEST(EmbeddedHost, OnAnotherClockTheHostSleepsOnTheRunsClock) {
  wheel::ScriptedSpins wheel({20});
  VirtualClock machine;
  Wrappers seen;
  EmbeddedHost host(Catalogue::builtin(), wheel, system_env(), wrapped(seen, &machine));
  EXPECT_EQ(seen.host_time, nullptr);
  LiveServices services = host.services();

  EXPECT_TRUE(services.table.bet_time_closed());
  services.pointer.move_over(1, 1, 0.5);
  EXPECT_GE(seen.clock->sleeps, 2);
  EXPECT_EQ(machine.sleep_count(), seen.clock->sleeps);
  EXPECT_GT(machine.now(), 0.5);
  EXPECT_EQ(host.virtual_clock().now(), 0);
}

// A whole run through the services: its chart names the table's currency
// and the run's outcome.
TEST(EmbeddedHost, AWholeRunDrawsItsChartWithTheOutcome) {
  wheel::SeededWheel wheel(3);
  EmbeddedHostOptions options;
  options.table.currency = "EUR";
  options.table.balance = 100;
  options.chart_lines = chart_lines_for_run(100, 5, 20);
  EmbeddedHost host(Catalogue::builtin(), wheel, system_env(), std::move(options));
  LiveServices services = host.services();
  Orvanta_Strategy(services, kDefaultCasino, kDefaultTable, 0.1, 100, 5, 20,
                   RunSettings{0, 0, 2, "Agressive"}, true);
  ASSERT_EQ(host.table().records().size(), 1u);
  ASSERT_EQ(host.graphs().windows().size(), 1u);
  const std::string& svg = host.graphs().windows().back()->svg;
  const std::string& outcome = host.table().records().back().outcome;
  EXPECT_NE(svg.find(" - " + outcome + ", final balance "), std::string::npos) << svg;
  EXPECT_NE(svg.find("balance (EUR)"), std::string::npos);
  EXPECT_NE(svg.find("goal-line"), std::string::npos);
}

}  // namespace
}  // namespace orvanta::simhost
