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

// The chance of the goal now of the run on the chosen table and the exact
// odds at its start, from one chain of the run's money rule, bounded by
// --chance-max-states; or why there are none, told once on stderr.
struct RunChance {
  std::unique_ptr<simhost::ChanceNow> now;
  std::optional<LiveOdds> odds;  // at the start; none where `now` has no figure
};
RunChance chance_of_run(const LiveOptions& options, const std::optional<RunSettings>& number);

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
