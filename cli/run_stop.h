// Stopping a live run of the command by a signal, at a safe point: SIGINT
// and SIGTERM (Ctrl-C on Windows) only set a flag; the run's next wait on
// the clock or the host's time sees it and throws RunStopped, which passes
// through the library unchanged, so that the command can finish the run's
// files and end with 128 + the signal's number.

#ifndef ORVANTA_CLI_RUN_STOP_H_
#define ORVANTA_CLI_RUN_STOP_H_

#include <stdexcept>
#include <string>

#include "simhost/host_time.h"
#include "strategy/host/clock.h"

namespace orvanta::cli {

// Thrown by a wait once a stop was asked for.
class RunStopped : public std::runtime_error {
 public:
  explicit RunStopped(int signal);
  int signal() const { return signal_; }

 private:
  int signal_;
};

// Ends the command with `status`; what it has to say is on standard error
// already.
struct CommandExit {
  int status;
};

// The name of a signal: "SIGINT", "SIGTERM" or its number.
std::string signal_name(int signal);

// While it lives, SIGINT and SIGTERM ask the run to stop instead of ending
// the process; the handlers before it come back afterwards.
class StopSignals {
 public:
  StopSignals();
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // The signal that asked to stop; 0 while none did.
  static int asked();
  // Throws RunStopped once a stop was asked for.
  static void check();
};

// A clock whose waits check for a stop first. On the machine's clock
// (`slices`) a long wait is slept in short pieces, checking between them,
// so that a stop does not wait for the end of a pause.
class StoppableClock final : public Clock {
 public:
  StoppableClock(Clock& clock, bool slices) : clock_(clock), slices_(slices) {}
  double now() override { return clock_.now(); }
  void sleep(double seconds) override;
  LocalDate today() override { return clock_.today(); }

 private:
  Clock& clock_;
  bool slices_;
};

// The host's time, checking for a stop before it passes.
class StoppableHostTime final : public simhost::HostTime {
 public:
  explicit StoppableHostTime(simhost::HostTime& time) : time_(time) {}
  void pass(double seconds) override;

 private:
  simhost::HostTime& time_;
};

}  // namespace orvanta::cli

#endif  // ORVANTA_CLI_RUN_STOP_H_
