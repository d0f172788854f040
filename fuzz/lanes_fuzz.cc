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
// method rejects, at a spin given by the seed. Runs that draw more than
// kSpinBudget spins in all are skipped.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>

#include "fuzz/run_amounts.h"
#include "parallel/estimates.h"
#include "parallel/lanes.h"
#include "strategy/estimation/simulated_run.h"
#include "tests/fakes/rejected_draws.h"
#include "wheel/stream_seed.h"
#include "wheel/wheel.h"

namespace {

using orvanta::parallel::RunStream;

// The spins that the runs of one input may draw alone: the lanes then draw
// the same ones, twice.
constexpr long kSpinBudget = 200000;

struct OverBudget {};

// The seeded wheel's draw from a given stream, counting into a budget.
class StreamWheel {
 public:
  StreamWheel(const RunStream& stream, long& spent) : generator_(stream), spent_(spent) {}
  double spin_wheel() {
    if (++spent_ > kSpinBudget) throw OverBudget{};
    return static_cast<int>(generator_.below(orvanta::kPockets));
  }

 private:
  orvanta::wheel::Xoshiro256pp generator_;
  long& spent_;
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
  std::optional<orvanta::fuzzing::RunAmounts> input =
      orvanta::fuzzing::read_run_amounts(data, size);
  if (!input) return -1;
  const std::uint8_t control = input->control;
  const double(&amounts)[4] = input->amounts;
  orvanta::fuzzing::Reader& reader = input->rest;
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
  const bool rejections = (control & 0x10) != 0;
  const orvanta::parallel::StreamOfRun stream_of = [&](int run) {
    RunStream stream = orvanta::wheel::Xoshiro256pp(
                           orvanta::wheel::stream_seed(seed, 0, static_cast<std::uint64_t>(run)))
                           .state();
    if (rejections && run % 3 == 0) {
      stream = orvanta::test_support::stream_rejecting_at(1 + static_cast<int>((seed >> 8) % 64),
                                                          stream);
    }
    return stream;
  };

  std::string alone;
  try {
    long spent = 0;
    alone = result_of([&] {
      int count = 0;
      for (int run = 0; run < runs; ++run) {
        StreamWheel wheel(stream_of(run), spent);
        count += orvanta::play_simulated_run(wheel, limits, ladder) ? 1 : 0;
      }
      return count;
    });
  } catch (const OverBudget&) {
    return -1;
  }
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
