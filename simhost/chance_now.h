// The chance of the goal now: after each round of a live run on the
// embedded host's table, the chance that the run still reaches its goal
// from where it stands.
//
// It listens to the run (live_events.h): each settled round tells the money
// state the run holds afterwards, whose chance is looked up. The chain is
// that of the run's money rule; a round on which the placement laid another
// amount than the rule's stake (chips that do not make it) leaves the run's
// money off the rule's path, so the figure is dropped for the rest of the
// run rather than shown wrong. Dropped or never known, the reason is told
// once.
//
// The chance of a state comes from a GoalChance, made once at the start
// with all that the rounds need, so that a round costs a look-up.

#ifndef ORVANTA_SIMHOST_CHANCE_NOW_H_
#define ORVANTA_SIMHOST_CHANCE_NOW_H_

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "simhost/svg_live_graph.h"
#include "strategy/live/live_events.h"
#include "strategy/rules/live_money.h"

namespace orvanta::simhost {

// The chance of the goal of a live rule's states, as fractions of 1.
class GoalChance {
 public:
  virtual ~GoalChance() = default;
  virtual double at_start() const = 0;
  // 1 or 0 for a state in which the run has ended; std::invalid_argument
  // for a state that the rule's run cannot reach.
  virtual double chance(const LiveMoney& money) = 0;
};

class ChanceNow final : public LiveObserver {
 public:
  // Called once, with the reason, when the figure is missing or dropped.
  using Tell = std::function<void(const std::string& why)>;

  // Looks the run's states up in `chance`.
  explicit ChanceNow(std::unique_ptr<GoalChance> chance, Tell tell = {});
  // Without the figure, for the reason `why`, told at once.
  explicit ChanceNow(std::string why, Tell tell = {});
  // Waiting for the run's start, which gives the chance to look the states
  // up in (start) or the reason there is none (refuse); no figure till then.
  explicit ChanceNow(Tell tell);

  // Once, while waiting: from here the run's states are looked up in
  // `chance`, or the figure is missing for the reason `why`, told at once.
  void start(std::unique_ptr<GoalChance> chance);
  void refuse(std::string why) { drop(std::move(why)); }
  // Neither started nor refused yet.
  bool waiting() const { return !chance_ && curve_->not_computed.empty(); }

  // A round the run settled: the chance of the goal now, in percent, or
  // none once the figure is missing.
  std::optional<double> settle(const SettledRound& round);
  void round_settled(const SettledRound& round) override { settle(round); }

  // In percent; none without the figure.
  std::optional<double> at_start() const { return curve_->at_start; }
  // After the latest round (before any: at the start); none once dropped.
  std::optional<double> latest() const { return latest_; }
  // Why the figure is missing; empty while it is known.
  const std::string& not_computed() const { return curve_->not_computed; }
  // By round, for the chart.
  std::shared_ptr<const ChanceNowCurve> curve() const { return curve_; }

 private:
  void drop(std::string why);

  std::unique_ptr<GoalChance> chance_;
  Tell tell_;
  std::optional<double> latest_;
  std::shared_ptr<ChanceNowCurve> curve_ = std::make_shared<ChanceNowCurve>();
};

}  // namespace orvanta::simhost

#endif  // ORVANTA_SIMHOST_CHANCE_NOW_H_
