// The process's peak resident memory, for benchmarks that report it.

#ifndef ORVANTA_BENCH_PEAK_MEMORY_H_
#define ORVANTA_BENCH_PEAK_MEMORY_H_

#if defined(__linux__)
#include <sys/resource.h>
#endif

namespace orvanta::bench {

// The process's peak resident memory so far, in bytes; 0 where unknown.
// It only grows, so it speaks for the largest case run so far.
inline double max_resident_bytes() {
#if defined(__linux__)
  rusage usage{};
  if (getrusage(RUSAGE_SELF, &usage) == 0) return static_cast<double>(usage.ru_maxrss) * 1024.0;
#endif
  return 0;
}

}  // namespace orvanta::bench

#endif  // ORVANTA_BENCH_PEAK_MEMORY_H_
