// The embedded host put together for one live run: the simulated table on
// a clock (a virtual one, or the machine's), the host's own time, the
// recording pointer and the chart window, handed out as the run's
// LiveServices. Every program that plays a live run on the embedded host
// builds it here, so the parts are wired one way.
//
// On the virtual clock the host's time is the clock's own (host_time.h); on
// the machine's clock the host sleeps on the run's clock. A builder that
// must see every wait (a stop on a signal, say) wraps the run's clock and,
// on the virtual clock, the host's time; the wrappers are the host's to
// keep.

#ifndef ORVANTA_SIMHOST_EMBEDDED_HOST_H_
#define ORVANTA_SIMHOST_EMBEDDED_HOST_H_

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "simhost/catalogue.h"
#include "simhost/host_time.h"
#include "simhost/recording_pointer.h"
#include "simhost/simulated_table.h"
#include "simhost/svg_live_graph.h"
#include "simhost/virtual_clock.h"
#include "strategy/host/clock.h"
#include "strategy/host/env.h"
#include "strategy/host/live_graph.h"
#include "strategy/host/spin_source.h"
#include "strategy/live/live_run.h"

namespace orvanta::simhost {

struct EmbeddedHostOptions {
  // The table; its out_dir is also where the chart goes.
  SimulatedTableOptions table;
  // The machine's clock, for a run that waits for real; null: the virtual
  // clock. It must outlive the host.
  Clock* real_clock = nullptr;
  // The virtual clock's date.
  LocalDate today = {2026, 1, 1};
  // The virtual clock keeps every sleep; off, only their count and sum (a
  // long run would keep every wait).
  bool record_sleeps = false;
  // The goal and floor lines of the chart; the chart's currency is the
  // table's, its outcome the latest record's.
  ChartLines chart_lines;
  // The chance of the goal now for the chart's panel; null: no panel.
  std::shared_ptr<const ChanceNowCurve> chance_now;
  // Told of the run's events, in this order, as the run tells them; the
  // table records a settled round after them (so the chance of the goal
  // now, one of them, is in its row). Each must outlive the host.
  std::vector<LiveObserver*> observers;
  // Wrappers of the run's clock and of the host's time on the virtual
  // clock, each given the part it wraps; empty: none.
  std::function<std::unique_ptr<Clock>(Clock&)> wrap_clock;
  std::function<std::unique_ptr<HostTime>(HostTime&)> wrap_host_time;
};

class EmbeddedHost {
 public:
  // The table's casino, table and currency must be in `catalogue` (else
  // std::invalid_argument). `catalogue`, `wheel` and `env` must outlive the
  // host.
  EmbeddedHost(const Catalogue& catalogue, SpinSource& wheel, Env& env,
               EmbeddedHostOptions options);
  // The parts refer to each other's place.
  EmbeddedHost(const EmbeddedHost&) = delete;
  EmbeddedHost& operator=(const EmbeddedHost&) = delete;

  // The run's services, with the chart window; or with `graphs` as the
  // statistics window class instead (which must outlive the run). Their
  // observer tells the options' observers and records the table's rounds.
  LiveServices services() { return services(graphs_); }
  LiveServices services(LiveGraphFactory& graphs) {
    return LiveServices{*table_, graphs, *pointer_, clock(), env_, &events_};
  }

  // The clock the run waits on: the wrapped one when wrapped.
  Clock& clock() { return *run_clock_; }
  // The virtual clock, even when the run waits on the machine's.
  VirtualClock& virtual_clock() { return virtual_clock_; }
  SimulatedTable& table() { return *table_; }
  RecordingPointer& pointer() { return *pointer_; }
  const SvgLiveGraphFactory& graphs() const { return graphs_; }

 private:
  Env& env_;
  VirtualClock virtual_clock_;
  std::unique_ptr<Clock> clock_wrapper_;
  Clock* run_clock_;
  std::unique_ptr<HostTime> host_time_;  // a wrapper, or the sleeping time
  HostTime* run_host_time_;
  std::unique_ptr<SimulatedTable> table_;
  SvgLiveGraphFactory graphs_;
  std::unique_ptr<RecordingPointer> pointer_;

  // The run's events, passed on to the options' observers.
  class Events final : public LiveObserver {
   public:
    Events(EmbeddedHost& host, std::vector<LiveObserver*> observers)
        : host_(host), observers_(std::move(observers)) {}
    void run_started(const RunStarted& start) override;
    void round_staked(const StakedRound& round) override;
    void round_settled(const SettledRound& round) override;
    void pause_begun(const PauseBegun& pause) override;
    void run_ended(const RunEnded& end) override;

   private:
    EmbeddedHost& host_;
    std::vector<LiveObserver*> observers_;
  };
  Events events_;
};

}  // namespace orvanta::simhost

#endif  // ORVANTA_SIMHOST_EMBEDDED_HOST_H_
