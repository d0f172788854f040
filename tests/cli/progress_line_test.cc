// The progress report's pace on a clock the test moves: silent at first,
// then at most one report per interval, redrawn in place only on a
// terminal, and a redrawn line ended when the work ends.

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
  bool redraw;
  int calls_at_ms[6];  // when show is called
  const char* want;    // what the stream holds after the line is gone
};

constexpr Case kCases[] = {
    {"quiet while short", true, {0, 100, 300, 500, 600, 699}, ""},
    {"terminal redraws", true, {0, 700, 800, 950, 1000, 1200}, "\r#1\x1b[K\r#3\x1b[K\r#5\x1b[K\n"},
    {"log gets lines", false, {700, 800, 5600, 5700, 5710, 5800}, "#0\n#3\n"},
};

TEST(ProgressLine, ReportsAtItsPace) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::ostringstream out;
    ProgressLine::Clock::time_point now{};
    {
      ProgressLine line(out, c.redraw, [&] { return now; });
      int call = 0;
      for (const int at : c.calls_at_ms) {
        now = ProgressLine::Clock::time_point{} + milliseconds(at);
        line.show([&] { return "#" + std::to_string(call); });
        ++call;
      }
    }
    EXPECT_EQ(out.str(), c.want);
  }
}

}  // namespace
}  // namespace orvanta::cli
