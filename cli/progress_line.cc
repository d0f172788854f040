/*
 * Decides when a progress report is due and writes it in the way the display takes. The mutex
 * guards the due time, the shown flag and the width; show gives up at once if another thread holds
 * it, while finish and the destructor wait for it. When the work ends, both use clear to leave no
 * trace of a redrawn line.
 */
#include "cli/progress_line.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "cli/notices.h"

namespace orvanta::cli {

ProgressDisplay progress_display(bool terminal, const char* term, const char* no_color) {
  if (!terminal) return ProgressDisplay::kLog;
  const bool dumb = term != nullptr && std::strcmp(term, "dumb") == 0;
  // An empty NO_COLOR counts as unset.
  const bool plain = no_color != nullptr && no_color[0] != '\0';
  return dumb || plain ? ProgressDisplay::kPlainTerminal : ProgressDisplay::kTerminal;
}

ProgressDisplay standard_error_display() {
  return progress_display(notices_on_terminal(), std::getenv("TERM"), std::getenv("NO_COLOR"));
}

// next_ is worked out from now_, so now_ must stay declared before it in the class.
ProgressLine::ProgressLine(std::ostream& out, ProgressDisplay display,
                           std::function<Clock::time_point()> now)
    : out_(out),
      display_(display),
      now_(now ? std::move(now) : [] { return Clock::now(); }),
      next_(now_() + kQuietFor) {}

ProgressLine::~ProgressLine() {
  const std::lock_guard<std::mutex> lock(mutex_);
  clear();
}

void ProgressLine::show(const std::function<std::string()>& report) {
  const std::unique_lock<std::mutex> lock(mutex_, std::try_to_lock);
  if (!lock.owns_lock()) return;
  if (display_ == ProgressDisplay::kLog && shown_) return;  // the first line only, until the end
  const Clock::time_point now = now_();
  if (now < next_) return;
  next_ = now + kEveryOnTerminal;
  const std::string text = report();
  switch (display_) {
    case ProgressDisplay::kLog:
      out_ << text << std::endl;
      break;
    case ProgressDisplay::kTerminal:
      out_ << '\r' << text << "\x1b[K" << std::flush;
      break;
    case ProgressDisplay::kPlainTerminal:
      // Blanks over what is left of a longer line before.
      out_ << '\r' << text << std::string(width_ > text.size() ? width_ - text.size() : 0, ' ')
           << std::flush;
      break;
  }
  shown_ = true;
  // Example: a line of 20 characters, then one of 15 padded with 5 blanks, still covers 20, so the
  // width must not shrink to 15.
  width_ = std::max(width_, text.size());  // what the line covers, blanks included
}

void ProgressLine::finish(const std::function<std::string()>& report) {
  const std::lock_guard<std::mutex> lock(mutex_);
  if (display_ == ProgressDisplay::kLog) {
    // Work that ended before its first line was due logs nothing.
    if (shown_) out_ << report() << std::endl;
    shown_ = false;
    return;
  }
  clear();
}

void ProgressLine::clear() {
  if (!shown_ || display_ == ProgressDisplay::kLog) return;
  if (display_ == ProgressDisplay::kTerminal) {
    out_ << "\r\x1b[K" << std::flush;
  } else {
    // Without escape codes the line is overwritten with blanks, then the cursor returns to the
    // start.
    out_ << '\r' << std::string(width_, ' ') << '\r' << std::flush;
  }
  shown_ = false;
}

std::string count_text(const std::string& things, std::size_t done, std::size_t total) {
  return things + " " + std::to_string(done) + "/" + std::to_string(total);
}

}  // namespace orvanta::cli
