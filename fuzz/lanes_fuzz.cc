// Runs played side by side in lanes, with arbitrary amounts, against the
// same runs played alone with the one-run loop: the count of runs that
// reached the goal must be the same in plain code, with AVX2 where the
// processor has it, and alone, or all three must fail with the same error.
//
// Input: one control byte, then the four amounts (base_unit,
// initial_balance, goal, max_loss), each either 8 bytes of a raw double
// (its bit of the control byte set) or 4 bytes of a signed count of
// hundredths (ten-thousandths for the base unit), then 8 bytes of seed,
// then one byte: the count of runs (modulo 24). Bit 4 of the control byte
// starts every third run from a stream made to draw a word that Lemire's
// method rejects, at a spin given by the seed. Amounts whose runs could
// last millions of spins are skipped.

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>

#include "parallel/estimates.h"
#include "parallel/lanes.h"
#include "simhost/wheel.h"
#include "strategy/estimation/simulated_run.h"

namespace {

using orvanta::parallel::RunStream;

class Reader {
 public:
  Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  bool amount(bool raw, double scale, double& value) {
    if (raw) return bytes(value);
    std::int32_t count;
    if (!bytes(count)) return false;
    value = count / scale;
    return true;
  }

  template <class T>
  bool bytes(T& value) {
    if (size_ - at_ < sizeof value) return false;
    std::memcpy(&value, data_ + at_, sizeof value);
    at_ += sizeof value;
    return true;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

// The state one step of xoshiro256++ before `after`.
RunStream step_back(const RunStream& after) {
  const std::uint64_t d_xor_b = std::rotr(after[3], 45);
  const std::uint64_t a = after[0] ^ d_xor_b;
  const std::uint64_t b_xor_c = after[1] ^ a;
  const std::uint64_t w = b_xor_c ^ (after[2] ^ a);
  const std::uint64_t b = w ^ (w << 17) ^ (w << 34) ^ (w << 51);
  return {a, b, b_xor_c ^ b, d_xor_b ^ b};
}

class StreamWheel {
 public:
  explicit StreamWheel(const RunStream& stream) : generator_(stream) {}
  double spin_wheel() { return static_cast<int>(generator_.below(orvanta::simhost::kPockets)); }

 private:
  orvanta::simhost::Xoshiro256pp generator_;
};

// The count, or the error's message.
template <class Count>
std::string result_of(Count&& count) {
  try {
    return std::to_string(count());
  } catch (const std::exception& error) {
    return std::string("error: ") + error.what();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return -1;
  const std::uint8_t control = data[0];
  Reader reader(data + 1, size - 1);
  double amounts[4];
  for (int i = 0; i < 4; ++i) {
    if (!reader.amount(((control >> i) & 1) != 0, i == 0 ? 10000 : 100, amounts[i])) return -1;
  }
  std::uint64_t seed = 0;
  std::uint8_t runs_byte = 0;
  if (!reader.bytes(seed) || !reader.bytes(runs_byte)) return -1;
  const int runs = runs_byte % 24;

  std::optional<orvanta::RunLimits> made;
  try {
    made.emplace(amounts[0], amounts[1], amounts[2], amounts[3]);
  } catch (const std::invalid_argument&) {
    return -1;
  }
  const orvanta::RunLimits& limits = *made;
  if (!limits.whole_cents_exact()) return -1;
  orvanta::StakeLadder ladder(limits);
  // Runs that last long: a goal of many gains of the first level that
  // stakes anything, or a loss limit of many of its stakes. (Where its won
  // spin gains nothing the loss limit ends the run.)
  for (const orvanta::StakeLadder::Rung& rung : ladder.rungs()) {
    if (rung.loss == 0) continue;
    if (rung.win > 0 && limits.goal * 100 / static_cast<double>(rung.win) > 2000) return -1;
    if (limits.max_loss * 100 / static_cast<double>(-rung.loss) > 20000) return -1;
    break;
  }
  const bool rejections = (control & 0x10) != 0;
  const orvanta::parallel::StreamOfRun stream_of = [&](int run) {
    RunStream stream = orvanta::simhost::Xoshiro256pp(
                           orvanta::parallel::stream_seed(seed, 0, static_cast<std::uint64_t>(run)))
                           .state();
    if (rejections && run % 3 == 0) {
      // A state whose next word is 0, stepped back to the start.
      stream[0] = 0;
      stream[3] = 0;
      stream[1] |= 1;
      const int spins = 1 + static_cast<int>((seed >> 8) % 64);
      for (int spin = 1; spin < spins; ++spin) stream = step_back(stream);
    }
    return stream;
  };

  const std::string alone = result_of([&] {
    int count = 0;
    for (int run = 0; run < runs; ++run) {
      StreamWheel wheel(stream_of(run));
      count += orvanta::play_simulated_run(wheel, limits, ladder) ? 1 : 0;
    }
    return count;
  });
  std::string portable;
  std::string avx2;
  try {
    const orvanta::parallel::LaneLadder lanes(ladder);
    portable = result_of([&] {
      return orvanta::parallel::count_in_lanes(lanes, stream_of, 0, runs,
                                               orvanta::parallel::LaneStep::kPortable);
    });
    avx2 = orvanta::parallel::avx2_lanes_available() ? result_of([&] {
      return orvanta::parallel::count_in_lanes(lanes, stream_of, 0, runs,
                                               orvanta::parallel::LaneStep::kAvx2);
    })
                                                     : portable;
  } catch (const std::exception& error) {
    portable = avx2 = std::string("error: ") + error.what();
  }
  if (portable != alone || avx2 != alone) std::abort();
  return 0;
}
