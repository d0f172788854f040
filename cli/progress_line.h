// A progress report on standard error for work that takes more than a
// moment: nothing at first, then on a terminal one line redrawn in place a
// few times a second and cleared when the work ends, so that the answer
// stands alone; in a log (not a terminal) one plain line when the work is
// seen to take long and one when it ends, without carriage returns or
// escape codes.

#ifndef ORVANTA_CLI_PROGRESS_LINE_H_
#define ORVANTA_CLI_PROGRESS_LINE_H_

#include <chrono>
#include <cstddef>
#include <functional>
#include <mutex>
#include <ostream>
#include <string>

namespace orvanta::cli {

// Where the report goes: a log, a terminal, or a terminal that takes no
// escape codes (TERM=dumb, or NO_COLOR set), where a line is redrawn with
// carriage returns and blanks alone.
enum class ProgressDisplay { kLog, kTerminal, kPlainTerminal };

// The display of a stream that is a terminal or not, with the values of
// TERM and NO_COLOR (null when unset).
ProgressDisplay progress_display(bool terminal, const char* term, const char* no_color);

// The display of standard error, from the process's own environment.
ProgressDisplay standard_error_display();

class ProgressLine {
 public:
  using Clock = std::chrono::steady_clock;

  // Nothing is shown before this much time has passed.
  static constexpr std::chrono::milliseconds kQuietFor{700};
  // The time between two redraws on a terminal.
  static constexpr std::chrono::milliseconds kEveryOnTerminal{250};

  // Reports go to `out` as `display` takes them; `now` tells the time (the
  // steady clock unless given).
  ProgressLine(std::ostream& out, ProgressDisplay display,
               std::function<Clock::time_point()> now = {});
  // Clears a redrawn line that finish() did not (work cut short by an
  // error, which follows on a line of its own).
  ~ProgressLine();

  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  // Shows report() when a report is due; report is called only then. Safe
  // to call from several threads at once: a call that finds another one
  // showing returns at once.
  void show(const std::function<std::string()>& report);

  // The work is done: a redrawn line is cleared; in a log whose first line
  // was shown, report() (the count at the end) is the last line.
  void finish(const std::function<std::string()>& report);

 private:
  void clear();  // under mutex_

  std::ostream& out_;
  const ProgressDisplay display_;
  const std::function<Clock::time_point()> now_;
  std::mutex mutex_;
  Clock::time_point next_;  // under mutex_
  bool shown_ = false;      // a line was shown (and, on a terminal, is open)
  std::size_t width_ = 0;   // of the open line, to blank it without escapes
};

// "choices 37/112": `done` of `total` things, for a report.
std::string count_text(const std::string& things, std::size_t done, std::size_t total);

}  // namespace orvanta::cli

#endif  // ORVANTA_CLI_PROGRESS_LINE_H_
