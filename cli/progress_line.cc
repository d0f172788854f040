/*
 * Limits how often progress is written: show() drops calls until the deadline in next_ has passed,
 * then writes one report and moves the deadline on, so work may call it as often as it likes.
 */
#include "cli/progress_line.h"

#include <utility>

namespace orvanta::cli {

ProgressLine::ProgressLine(std::ostream& out, bool redraw, std::function<Clock::time_point()> now)
    : out_(out),
      redraw_(redraw),
      now_(now ? std::move(now) : [] { return Clock::now(); }),
      next_(now_() + kQuietFor) {}

ProgressLine::~ProgressLine() {
  if (shown_) out_ << '\n' << std::flush;
}

void ProgressLine::show(const std::function<std::string()>& report) {
  const std::unique_lock<std::mutex> lock(mutex_, std::try_to_lock);
  if (!lock.owns_lock()) return;
  const Clock::time_point now = now_();
  if (now < next_) return;
  next_ = now + (redraw_ ? kEveryOnTerminal : kEveryInLog);
  if (redraw_) {
    // The rest of the line is erased after the text, or the tail of a longer earlier report would
    // stay visible.
    out_ << '\r' << report() << "\x1b[K" << std::flush;
    shown_ = true;
  } else {
    out_ << report() << std::endl;
  }
}

std::string count_text(const std::string& things, std::size_t done, std::size_t total) {
  return things + " " + std::to_string(done) + "/" + std::to_string(total);
}

}  // namespace orvanta::cli
