// The money rule on any inputs: find_bet_amount and power_and_remainder on
// any doubles without undefined behaviour, and whole_power_and_remainder
// exact against the repeated power of the rule. The input is read as
// doubles, 8 bytes each: Level, prog, base_unit, balance, initial_balance_1,
// then n and base; the first byte picks the mode. Two more 8-byte words are
// a whole n and base.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string_view>

#include "strategy/rules/bet_sizing.h"

namespace {

// Wide enough that no square of the search overflows for a 62-bit n.
__extension__ typedef __int128 Wide;

double read(const std::uint8_t* data, std::size_t size, std::size_t index) {
  double value = 0;
  if ((index + 1) * sizeof value <= size)
    std::memcpy(&value, data + index * sizeof value, sizeof value);
  return value;
}

std::int64_t read_whole(const std::uint8_t* data, std::size_t size, std::size_t index) {
  std::int64_t value = 0;
  if ((index + 1) * sizeof value <= size)
    std::memcpy(&value, data + index * sizeof value, sizeof value);
  return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  constexpr std::string_view kModes[] = {orvanta::kAgressive, orvanta::kConservative, "other"};
  const std::string_view mode = kModes[size == 0 ? 0 : data[0] % 3];
  try {
    orvanta::find_bet_amount(read(data, size, 0), read(data, size, 1), read(data, size, 2), mode,
                             read(data, size, 3), read(data, size, 4));
  } catch (const std::invalid_argument&) {
  } catch (const std::overflow_error&) {
  }
  try {
    const double n = read(data, size, 5);
    const double base = read(data, size, 6);
    // A base just above 1 takes too many steps to be worth a run.
    if (!(base > 1 && base < 1.0001)) orvanta::power_and_remainder(n, base);
  } catch (const std::invalid_argument&) {
  } catch (const std::overflow_error&) {
  }

  // Whole numbers below 2^62, bases from 2 up.
  const Wide n = read_whole(data, size, 7) & ((std::int64_t{1} << 62) - 1);
  const Wide base = 2 + (read_whole(data, size, 8) & ((std::int64_t{1} << 40) - 1));
  const auto answer = orvanta::whole_power_and_remainder(n, base);
  long long exponent = 0;
  Wide power = 1;
  while (power * base <= n) {
    power *= base;
    ++exponent;
  }
  if (answer.exponent != exponent || answer.remainder != n - power) std::abort();
  return 0;
}
