// The embedded host that `orvanta live` builds for its run, and what
// listens to the run there: the run's log on standard error (each round and
// each pause as the run tells them) and the chance of the goal now, worked
// out once from the run's money rule before the first round.

#ifndef ORVANTA_CLI_LIVE_HOST_H_
#define ORVANTA_CLI_LIVE_HOST_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/live_options.h"
#include "simhost/chance_now.h"
#include "simhost/embedded_host.h"
#include "strategy/estimation/live_odds.h"
#include "strategy/host/clock.h"
#include "strategy/live/live_events.h"
#include "strategy/settings/settings_file.h"

namespace orvanta::cli {

// What would make the run stop before its first round, refused before any
// file: an unknown table (before the folder is made), a sender address
// that is not one mailbox (the run would refuse it only after its records
// were opened), an output folder that cannot be written.
void check_before_start(const LiveOptions& options);

// The chance of the goal now of the run and the exact odds at its start,
// from one chain of the money rule that the run tells at its start, bounded
// by --chance-max-states; or why there are none, told once on stderr. What
// rules the figure out before the run (the settings file, amounts that the
// run refuses) is known at once; the chain is worked out as the run starts,
// before its first round.
class RunChance final : public LiveObserver {
 public:
  RunChance(const LiveOptions& options, const std::optional<RunSettings>& number);
  void run_started(const RunStarted& start) override;
  void round_settled(const SettledRound& round) override { now_->round_settled(round); }

  const simhost::ChanceNow& now() const { return *now_; }
  // At the start; none where `now` has no figure.
  const std::optional<LiveOdds>& odds() const { return odds_; }

 private:
  std::uint64_t max_states_;
  std::unique_ptr<simhost::ChanceNow> now_;
  std::optional<LiveOdds> odds_;
};

// The run's log on stderr: each round as the run settles it, with the
// chance of the goal now where known, and each pause as it begins, flushed
// line by line for a run on the real clock watched as it goes.
class RunLog final : public LiveObserver {
 public:
  RunLog(const LiveOptions& options, const std::optional<RunSettings>& number,
         const simhost::ChanceNow& chance)
      : options_(options), number_(number), chance_(chance) {}
  void round_settled(const SettledRound& round) override;
  void pause_begun(const PauseBegun& pause) override;

 private:
  const LiveOptions& options_;
  const std::optional<RunSettings>& number_;
  const simhost::ChanceNow& chance_;
};

// The embedded host of the run, on the virtual clock or the machine's, its
// clock and host time wrapped so that a signal stops the run at its next
// wait. `observers` listen to the run, in order; the chance of the goal now
// must come before any that shows it. The records' rounds have `chance`'s
// figure. A records folder that another process holds locked is waited
// for, as said on stderr, on `lock_clock`: the machine's, whose sleeps a
// signal ends.
simhost::EmbeddedHostOptions host_options(const LiveOptions& options,
                                          const std::optional<RunSettings>& number,
                                          std::optional<std::uint64_t> seed,
                                          const simhost::ChanceNow& chance,
                                          std::vector<LiveObserver*> observers, Clock& lock_clock);

}  // namespace orvanta::cli

#endif  // ORVANTA_CLI_LIVE_HOST_H_
