// round2 against a correctly rounded decimal conversion: the nearest
// hundredth of the exact binary value, ties to even, read back as the
// nearest double. Any 8 input bytes are one double, NaN and infinities
// included.

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "strategy/rules/money.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size != sizeof(double)) return -1;
  double x;
  std::memcpy(&x, data, sizeof x);
  const double rounded = orvanta::round2(x);
  if (!std::isfinite(x)) {
    if (std::isnan(x) != std::isnan(rounded) || (!std::isnan(x) && rounded != x)) std::abort();
    return 0;
  }
  char text[400];
  const auto [end, error] = std::to_chars(text, text + sizeof text, x, std::chars_format::fixed, 2);
  if (error != std::errc()) std::abort();
  *end = '\0';
  const double expected = std::strtod(text, nullptr);
  // Equal as values, and of the same sign: -0.004 rounds to -0.0.
  if (rounded != expected || std::signbit(rounded) != std::signbit(expected)) std::abort();
  return 0;
}
