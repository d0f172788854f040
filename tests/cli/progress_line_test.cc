// The progress report's pace and its end on a clock the test moves: silent
// at first; on a terminal redrawn in place at most once per interval and
// cleared at the end, with escape codes or (TERM=dumb, NO_COLOR) with
// blanks alone; in a log a first line and a last one, nothing between.

#include "cli/progress_line.h"

#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>

namespace orvanta::cli {
namespace {

using std::chrono::milliseconds;

struct Case {
  const char* name;
  ProgressDisplay display;
  int calls_at_ms[6];  // when show is called, with the texts of kReports
  bool finish;         // the work ends by finish("end"), else it is cut short
  const char* want;    // what the stream holds after the line is gone
};

constexpr const char* kReports[] = {"#0", "#1 long", "#2", "#3 longer", "#4", "#5"};

constexpr Case kCases[] = {
    {"quiet while short", ProgressDisplay::kTerminal, {0, 100, 300, 500, 600, 699}, true, ""},
    {"terminal redraws, then clears",
     ProgressDisplay::kTerminal,
     {0, 700, 800, 950, 1000, 1200},
     true,
     "\r#1 long\x1b[K\r#3 longer\x1b[K\r#5\x1b[K\r\x1b[K"},
    {"terminal cut short is cleared",
     ProgressDisplay::kTerminal,
     {0, 700, 800, 800, 800, 800},
     false,
     "\r#1 long\x1b[K\r\x1b[K"},
    {"plain terminal blanks, no escapes",
     ProgressDisplay::kPlainTerminal,
     {0, 700, 800, 950, 1000, 1200},
     true,
     "\r#1 long\r#3 longer\r#5       \r         \r"},
    {"log: the first line and the last",
     ProgressDisplay::kLog,
     {700, 800, 5600, 5700, 5710, 60000},
     true,
     "#0\nend\n"},
    {"log cut short: the first line alone",
     ProgressDisplay::kLog,
     {700, 800, 5600, 5700, 5710, 60000},
     false,
     "#0\n"},
    {"log of short work: nothing", ProgressDisplay::kLog, {0, 1, 2, 3, 4, 5}, true, ""},
};

TEST(ProgressLine, ReportsAtItsPaceAndEnds) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::ostringstream out;
    ProgressLine::Clock::time_point now{};
    {
      ProgressLine line(out, c.display, [&] { return now; });
      int call = 0;
      for (const int at : c.calls_at_ms) {
        now = ProgressLine::Clock::time_point{} + milliseconds(at);
        line.show([&] { return std::string(kReports[call]); });
        ++call;
      }
      if (c.finish) line.finish([] { return std::string("end"); });
    }
    EXPECT_EQ(out.str(), c.want);
  }
}

TEST(ProgressLine, DisplayFollowsTheTerminalAndTheEnvironment) {
  struct Display {
    bool terminal;
    const char* term;
    const char* no_color;
    ProgressDisplay want;
  };
  constexpr Display kDisplays[] = {
      {false, "xterm", nullptr, ProgressDisplay::kLog},
      {false, "dumb", "1", ProgressDisplay::kLog},
      {true, "xterm-256color", nullptr, ProgressDisplay::kTerminal},
      {true, nullptr, nullptr, ProgressDisplay::kTerminal},
      {true, "xterm", "", ProgressDisplay::kTerminal},  // NO_COLOR counts only when not empty
      {true, "dumb", nullptr, ProgressDisplay::kPlainTerminal},
      {true, "xterm", "1", ProgressDisplay::kPlainTerminal},
  };
  for (const Display& d : kDisplays) {
    SCOPED_TRACE(std::string(d.term ? d.term : "(no TERM)") + " NO_COLOR=" +
                 (d.no_color ? d.no_color : "(unset)") + (d.terminal ? " terminal" : " log"));
    EXPECT_EQ(progress_display(d.terminal, d.term, d.no_color), d.want);
  }
}

}  // namespace
}  // namespace orvanta::cli
