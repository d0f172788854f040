// The spin source of simulated runs: the host's service that draws one
// roulette spin per call.

#ifndef ORVANTA_STRATEGY_HOST_SPIN_SOURCE_H_
#define ORVANTA_STRATEGY_HOST_SPIN_SOURCE_H_

namespace orvanta {

class SpinSource {
 public:
  virtual ~SpinSource() = default;

  // The pocket of one spin, normally a whole number from 0 to 36. A real is
  // allowed: a simulated run only compares it with 4 and 33. Called once per
  // spin, in the hottest loop of the estimates: keep it cheap. Any exception
  // it throws ends the run that called it and reaches the caller unchanged.
  virtual double spin_wheel() = 0;
};

}  // namespace orvanta

#endif  // ORVANTA_STRATEGY_HOST_SPIN_SOURCE_H_
