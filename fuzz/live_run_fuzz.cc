// A live run on the embedded host with amounts, settings and spins taken
// from the input: it ends, with its record or with an exception, and never
// crashes, loops for ever or leaves its loss floor. Every round waits on
// the table's cycle and the table draws a scripted spin for every cycle, so
// a run ends when the input's spins run out at the latest.
//
// Input: one byte choosing the table, a flags byte (statistics window, mode,
// table history), four amounts, prog, pause, pause time and the is_light
// count, then the pockets (each byte modulo 37).

#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "platform/system_env.h"
#include "simhost/catalogue.h"
#include "simhost/embedded_host.h"
#include "simhost/simulated_table.h"
#include "strategy/live/live_run.h"
#include "wheel/wheel.h"

namespace {

struct TableChoice {
  const char* casino;
  const char* table;
  const char* currency;
};

constexpr TableChoice kTables[] = {
    {"Simulated Casino", "Simulated Roulette", "USD"},
    {"Stake_com", "Immersive Roulette", "USD"},
    {"Stake_com", "Instant Roulette", "BTC"},
    {"Stake_us", "Pragmatic Roulette Classic", "SC"},
    {"Stake_us", "Instant Roulette", "SC"},
    {"BCGame", "BCGame Roulette", "USD"},
    {"Shuffle", "Immersive Roulette", "USD"},
};

constexpr double kAmounts[] = {0,     0.004,  0.005, 0.01, 0.016, 0.05,     0.1,
                               0.125, 0.1234, 0.2,   0.5,  1,     5,        10,
                               50,    100,    1e6,   -1,   -0.1,  HUGE_VAL, -HUGE_VAL};

// An amount: one of the interesting ones, any double (NaN included), or a
// plain one of cents.
double amount(FuzzedDataProvider& input) {
  switch (input.ConsumeIntegralInRange(0, 2)) {
    case 0:
      return input.PickValueInArray(kAmounts);
    case 1: {
      const auto bytes = input.ConsumeBytes<std::uint8_t>(sizeof(double));
      double value = 0;
      if (!bytes.empty()) std::memcpy(&value, bytes.data(), bytes.size());
      return value;
    }
    default:
      return static_cast<double>(input.ConsumeIntegralInRange(0, 100000)) / 100;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvanta;
  FuzzedDataProvider input(data, size);
  const TableChoice& choice = input.PickValueInArray(kTables);
  const bool live_stats = input.ConsumeBool();
  const std::uint8_t mode_byte = input.ConsumeIntegral<std::uint8_t>();
  const char* mode = mode_byte % 3 == 0   ? "Agressive"
                     : mode_byte % 3 == 1 ? "Conservative"
                                          : "Careful";
  const bool drawn_history = input.ConsumeBool();
  const double base_unit = amount(input);
  const double initial_balance = amount(input);
  const double goal = amount(input);
  const double max_loss = amount(input);
  const auto prog = input.ConsumeIntegral<long long>();
  const auto pause = input.ConsumeIntegralInRange<long long>(-2, 4);
  // A long pause only sleeps; the spins of its cycles bound it as well.
  const auto pause_time = input.ConsumeBool() ? input.ConsumeIntegral<long long>()
                                              : input.ConsumeIntegralInRange<long long>(0, 7);
  const auto light = input.ConsumeIntegralInRange<long long>(0, 50);
  std::vector<double> pockets;
  std::vector<int> history;
  for (const std::uint8_t byte : input.ConsumeRemainingBytes<std::uint8_t>()) {
    if (!drawn_history && history.size() < simhost::kOpeningHistory) {
      history.push_back(byte % 37);
    } else {
      pockets.push_back(byte % 37);
    }
  }

  wheel::ScriptedSpins wheel(pockets);
  simhost::EmbeddedHostOptions options;
  options.table.casino = choice.casino;
  options.table.table = choice.table;
  options.table.currency = choice.currency;
  // The table's own account must be an amount it can count.
  options.table.balance =
      std::isfinite(initial_balance) && initial_balance >= 0 && initial_balance < 1e9
          ? initial_balance
          : 100;
  if (!drawn_history) options.table.history = history;
  options.table.light = simhost::light_for_first(light);
  options.table.keep_saved_series = false;
  options.table.kept_entries = 16;
  try {
    simhost::EmbeddedHost host(simhost::Catalogue::builtin(), wheel, system_env(),
                               std::move(options));
    LiveServices services = host.services();
    Orvanta_Strategy(services, choice.casino, choice.table, base_unit, initial_balance, goal,
                     max_loss, RunSettings{pause, pause_time, prog, mode}, live_stats);
    const simhost::SimulatedTable& table = host.table();
    // A run that ended by its tests never went below its loss floor (a
    // cent of rounding aside); a floor above the start balance plays no
    // round at all.
    const RunRecord& record = table.records().back();
    const double floor = record.initial_balance - std::round(max_loss * 100) / 100;
    if (record.balance < floor - 0.011 && record.balance != record.initial_balance) std::abort();
  } catch (const std::exception&) {
    // Refused amounts or settings, spins that ran out, a host's refusal.
  }
  return 0;
}
