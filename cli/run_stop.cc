#include "cli/run_stop.h"

#include <algorithm>
#include <atomic>
#include <csignal>

namespace orvanta::cli {

namespace {

// A signal handler may only touch a lock-free atomic.
std::atomic<int> stop_signal{0};
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void ask_to_stop(int signal) {
  stop_signal.store(signal);
#ifdef _WIN32
  // The C runtime of Windows puts the default back before it calls.
  std::signal(signal, ask_to_stop);
#endif
}

using Handler = void (*)(int);
Handler previous_interrupt = SIG_DFL;
Handler previous_terminate = SIG_DFL;

// The longest piece of a wait on the machine's clock between two checks.
constexpr double kSlice = 0.05;

}  // namespace

RunStopped::RunStopped(int signal)
    : std::runtime_error("stopped by " + signal_name(signal)), signal_(signal) {}

std::string signal_name(int signal) {
  if (signal == SIGINT) return "SIGINT";
  if (signal == SIGTERM) return "SIGTERM";
  return "signal " + std::to_string(signal);
}

StopSignals::StopSignals() {
  stop_signal.store(0);
  previous_interrupt = std::signal(SIGINT, ask_to_stop);
  previous_terminate = std::signal(SIGTERM, ask_to_stop);
}

StopSignals::~StopSignals() {
  std::signal(SIGINT, previous_interrupt == SIG_ERR ? SIG_DFL : previous_interrupt);
  std::signal(SIGTERM, previous_terminate == SIG_ERR ? SIG_DFL : previous_terminate);
}

int StopSignals::asked() { return stop_signal.load(); }

void StopSignals::check() {
  if (const int signal = asked(); signal != 0) throw RunStopped(signal);
}

void StoppableClock::sleep(double seconds) {
  StopSignals::check();
  if (!slices_) {
    clock_.sleep(seconds);
    return;
  }
  for (double left = seconds; left > 0; left -= kSlice) {
    clock_.sleep(std::min(left, kSlice));
    StopSignals::check();
  }
}

void StoppableHostTime::pass(double seconds) {
  StopSignals::check();
  time_.pass(seconds);
}

}  // namespace orvanta::cli
