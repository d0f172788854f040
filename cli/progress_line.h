// A progress report on standard error for work that takes more than a
// moment: nothing at first, then on a terminal one line redrawn in place a
// few times a second, and in a log (not a terminal) a plain line now and
// then, without carriage returns or escape codes.

#ifndef ORVANTA_CLI_PROGRESS_LINE_H_
#define ORVANTA_CLI_PROGRESS_LINE_H_

#include <chrono>
#include <cstddef>
#include <functional>
#include <mutex>
#include <ostream>
#include <string>

namespace orvanta::cli {

class ProgressLine {
 public:
  using Clock = std::chrono::steady_clock;

  // Nothing is shown before this much time has passed.
  static constexpr std::chrono::milliseconds kQuietFor{700};
  // The time between two reports, redrawn in place or as lines of a log.
  static constexpr std::chrono::milliseconds kEveryOnTerminal{250};
  static constexpr std::chrono::milliseconds kEveryInLog{5000};

  // Reports go to `out`, redrawn in place when `redraw`; `now` tells the
  // time (the steady clock unless given).
  ProgressLine(std::ostream& out, bool redraw, std::function<Clock::time_point()> now = {});
  // Ends a redrawn line, so that what follows starts on a line of its own.
  ~ProgressLine();

  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  // Shows report() when a report is due; report is called only then. Safe
  // to call from several threads at once: a call that finds another one
  // showing returns at once.
  void show(const std::function<std::string()>& report);

 private:
  std::ostream& out_;
  const bool redraw_;
  const std::function<Clock::time_point()> now_;
  std::mutex mutex_;
  Clock::time_point next_;  // under mutex_
  bool shown_ = false;      // a redrawn line is open
};

// "choices 37/112": `done` of `total` things, for a report.
std::string count_text(const std::string& things, std::size_t done, std::size_t total);

}  // namespace orvanta::cli

#endif  // ORVANTA_CLI_PROGRESS_LINE_H_
