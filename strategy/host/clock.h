// The clock: the current time, sleeping, and today's local date.
//
// Every wait of the library is a sleep on this clock, so a virtual clock
// (the embedded host's) makes a whole live run, pauses included, take
// milliseconds and lets tests read back every wait.

#ifndef ORVANTA_STRATEGY_HOST_CLOCK_H_
#define ORVANTA_STRATEGY_HOST_CLOCK_H_

namespace orvanta {

struct LocalDate {
  int year;
  int month;  // 1 to 12
  int day;    // 1 to 31
};

class Clock {
 public:
  virtual ~Clock() = default;

  // Seconds since an arbitrary fixed origin; only differences are used.
  virtual double now() = 0;

  // Blocks the calling thread for `seconds` (nothing for zero or less).
  virtual void sleep(double seconds) = 0;

  // Today's date in local time.
  virtual LocalDate today() = 0;
};

}  // namespace orvanta

#endif  // ORVANTA_STRATEGY_HOST_CLOCK_H_
