// The amounts of a run as the fuzz targets read them: one control byte,
// then base_unit, initial_balance, goal and max_loss, each either 8 bytes
// of a raw double (its bit of the control byte set: NaN, infinities and
// extremes included) or 4 bytes of a signed count of hundredths
// (ten-thousandths for the base unit).

#ifndef ORVANTA_FUZZ_RUN_AMOUNTS_H_
#define ORVANTA_FUZZ_RUN_AMOUNTS_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>

namespace orvanta::fuzzing {

class Reader {
 public:
  Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  // The next value, its bytes as they stand; false when too few are left.
  template <class T>
  bool bytes(T& value) {
    if (size_ - at_ < sizeof value) return false;
    std::memcpy(&value, data_ + at_, sizeof value);
    at_ += sizeof value;
    return true;
  }

  // The next amount: a raw double, or a count of 1 / scale.
  bool amount(bool raw, double scale, double& value) {
    if (raw) return bytes(value);
    std::int32_t count;
    if (!bytes(count)) return false;
    value = count / scale;
    return true;
  }

  const std::uint8_t* rest() const { return data_ + at_; }
  std::size_t rest_size() const { return size_ - at_; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

// What opens the input, and the reader of what follows.
struct RunAmounts {
  std::uint8_t control;
  double amounts[4];
  Reader rest;
};

// The control byte and the four amounts; empty when the input is too short.
inline std::optional<RunAmounts> read_run_amounts(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return std::nullopt;
  RunAmounts read{data[0], {}, Reader(data + 1, size - 1)};
  for (int i = 0; i < 4; ++i) {
    if (!read.rest.amount(((read.control >> i) & 1) != 0, i == 0 ? 10000 : 100, read.amounts[i])) {
      return std::nullopt;
    }
  }
  return read;
}

}  // namespace orvanta::fuzzing

#endif  // ORVANTA_FUZZ_RUN_AMOUNTS_H_
