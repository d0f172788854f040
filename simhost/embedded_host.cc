/*
 * Wires up the parts of a live run and passes its events on. The constructor settles which clock
 * the run waits on, then whose time the host spends, and only then builds the table and pointer,
 * which take both. During the run the nested observer hands each event to the observers in list
 * order, and a settled round then goes to the table.
 */
#include "simhost/embedded_host.h"

#include <utility>

namespace orvanta::simhost {

EmbeddedHost::EmbeddedHost(const Catalogue& catalogue, SpinSource& wheel, Env& env,
                           EmbeddedHostOptions options)
    : env_(env),
      virtual_clock_(0, options.today),
      // The outcome is asked at the chart's drawing, when the table is there.
      graphs_(options.table.out_dir, options.chart_lines,
              ChartText{options.table.currency,
                        [this]() -> std::optional<std::string> {
                          // Null until the constructor body builds the table, since this callback
                          // is stored earlier.
                          if (table_ == nullptr || table_->records().empty()) return std::nullopt;
                          return table_->records().back().outcome;
                        },
                        options.chance_now}),
      events_(*this, options.observers) {
  virtual_clock_.record_sleeps(options.record_sleeps);
  Clock& base_clock =
      options.real_clock != nullptr ? *options.real_clock : static_cast<Clock&>(virtual_clock_);
  if (options.wrap_clock) clock_wrapper_ = options.wrap_clock(base_clock);
  run_clock_ = clock_wrapper_ ? clock_wrapper_.get() : &base_clock;
  // Sleeping on run_clock_ lets a clock wrapper see the host's waits too; wrap_host_time is
  // ignored here.
  if (options.real_clock != nullptr) {
    host_time_ = std::make_unique<SleepingHostTime>(*run_clock_);
  } else if (options.wrap_host_time) {
    host_time_ = options.wrap_host_time(virtual_clock_);
  }
  run_host_time_ = host_time_ ? host_time_.get() : &virtual_clock_;
  // Moving options.table is possible only now: graphs_ has already read its folder and currency.
  table_ = std::make_unique<SimulatedTable>(catalogue, wheel, *run_clock_, *run_host_time_,
                                            std::move(options.table));
  pointer_ = std::make_unique<RecordingPointer>(*run_clock_, *run_host_time_);
}

void EmbeddedHost::Events::run_started(const RunStarted& start) {
  for (LiveObserver* observer : observers_) observer->run_started(start);
}

void EmbeddedHost::Events::round_staked(const StakedRound& round) {
  for (LiveObserver* observer : observers_) observer->round_staked(round);
}

void EmbeddedHost::Events::round_settled(const SettledRound& round) {
  for (LiveObserver* observer : observers_) observer->round_settled(round);
  // Not reached when an observer throws, so that round stays unrecorded.
  host_.table().record_round();
}

void EmbeddedHost::Events::pause_begun(const PauseBegun& pause) {
  for (LiveObserver* observer : observers_) observer->pause_begun(pause);
}

void EmbeddedHost::Events::run_ended(const RunEnded& end) {
  for (LiveObserver* observer : observers_) observer->run_ended(end);
}

}  // namespace orvanta::simhost
