#include "strategy/estimation/exact_odds.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>
#include <utility>
#include <vector>

#include "strategy/estimation/internal/exact_odds_refusal.h"
#include "strategy/estimation/internal/state_index.h"
#include "strategy/rules/errors.h"
#include "strategy/rules/money.h"
#include "strategy/rules/splitmix64.h"

namespace orvanta {

namespace {

std::uint64_t bits_of(double x) { return std::bit_cast<std::uint64_t>(x); }

// The tables' hash of a state (balance bits, Level): the Level goes into the
// high bits, above the low ones in which neighbouring balances differ, and
// splitmix64's finaliser spreads those bits over the whole word.
struct StateHash {
  std::size_t operator()(std::uint64_t bits, std::uint16_t level) const {
    return static_cast<std::size_t>(splitmix64_mix(bits ^ (std::uint64_t{level} << 48)));
  }
};

using StateIndex = estimation_internal::StateIndex<StateHash>;

// What a run is worth from a state on: the chance of each end, the mean
// final balance and the mean number of spins still to come.
struct Value {
  double goal;
  double floor;
  double balance;
  double spins;
};

// A state that a spin leads to, seen from the series it was played in.
enum class Kind : std::uint8_t { kEnd, kSeries, kInner, kSelf };

struct Child {
  Kind kind;
  double balance;
  std::uint16_t level;
};

// What one series gives per unit of the chance of starting it: the chance
// of each end within it, the sum of its final balances weighted by their
// chances, the spins it plays, and the chance of starting each series it
// leads to.
struct SeriesResult {
  double mark = 0;
  std::uint64_t states = 0;
  bool over = false;  // stopped at more states than it was given
  std::size_t largest_level = 0;
  Value unit{};
  std::vector<std::pair<double, double>> exits;  // (mark, chance), in the order found
  // The marks of `exits` that no earlier round found, in the same order.
  std::vector<double> unknown;
};

// The tables of one series' walk, reused from series to series.
struct Workspace {
  explicit Workspace(const StakeLadder& ladder_in) : ladder(ladder_in) {}

  // A state's two spins: where each leads (the balance only where it
  // leaves the series' states) and the node of an inner child.
  struct Node {
    double win_balance;
    double loss_balance;
    std::uint32_t win_node;  // nodes index of an inner child, else kNone
    std::uint32_t loss_node;
    Kind win_kind;
    Kind loss_kind;
  };

  // A state of the walk level by level: its balance and its chance.
  struct Weighed {
    double balance;
    double mass;
  };

  StakeLadder ladder;                  // a copy of its own: levels are worked out on demand
  std::vector<Weighed> arrivals;       // this level's states reached by a lost spin
  std::vector<Weighed> next_arrivals;  // the next level's
  std::vector<Weighed> won;            // this level's states reached by a won spin
  StateIndex inner;                    // (balance, level) -> nodes index
  StateIndex exit_index;
  std::vector<Node> nodes;
  std::vector<double> mass;      // by node: the chance of reaching it
  std::vector<double> balances;  // by node
  std::vector<std::uint16_t> levels;
  std::vector<std::uint32_t> stack;
  std::vector<std::uint8_t> status;     // 0 new, 1 expanded, 2 done
  std::vector<std::uint32_t> finished;  // nodes in the order their walk finished

  std::uint64_t bytes() const {
    return inner.bytes() + exit_index.bytes() + nodes.capacity() * sizeof(Node) +
           mass.capacity() * sizeof(double) + balances.capacity() * sizeof(double) +
           levels.capacity() * sizeof(std::uint16_t) + stack.capacity() * sizeof(std::uint32_t) +
           status.capacity() + finished.capacity() * sizeof(std::uint32_t);
  }
};

// How many series a round of the search takes at once, lowest marks first.
// A fixed number, not the number of threads, so that the rounds, and with
// them a refusal and its message, are the same on any number of threads.
constexpr std::size_t kSeriesPerRound = 256;

// The fewest states that a round is expected to hold for it to be shared
// among the threads: some milliseconds of work on one.
constexpr double kStatesToShare = 50'000;

// How often, in states, the progress is reported at most.
constexpr std::uint64_t kStatesPerReport = 0x40000;

class Solver {
 public:
  Solver(const RunLimits& limits, const ExactOddsOptions& options,
         const ExactOddsProgressFn& progress)
      : limits_(limits),
        ladder_(limits),
        target_(limits.initial_balance + limits.goal),
        options_(options),
        progress_(progress) {}

  ExactOdds run() {
    const double start = limits_.initial_balance;
    Value value{};
    if (!plays(ladder_, start, 1)) {
      value = end_value(start);
    } else {
      estimation_internal::refuse_unless_floor_fits(limits_, options_.max_states);
      search(start);
      value = combine();
    }
    ExactOdds odds{};
    odds.goal_probability = value.goal;
    odds.floor_probability = value.floor;
    odds.expected_final_balance = value.balance;
    odds.expected_loss = start - value.balance;
    odds.expected_spins = value.spins;
    odds.largest_level = largest_level_;
    odds.largest_stake = largest_level_ == 0 ? 0.0 : ladder_.at(largest_level_).stake;
    odds.states = states_;
    odds.series = marks_.size();
    odds.peak_bytes = peak_bytes_;
    return odds;
  }

 private:
  // The continuation test of a run.
  bool plays(StakeLadder& ladder, double balance, std::size_t level) const {
    return balance >= ladder.at(level).threshold && balance < target_;
  }

  Value end_value(double balance) const {
    const bool reached = balance >= target_;
    return {reached ? 1.0 : 0.0, reached ? 0.0 : 1.0, balance, 0.0};
  }

  // The level after a lost spin at `level`. Past kLevelsInRange the rule
  // cannot work the stake out (find_bet_amount overflows), so a run that
  // may lose there has no odds to give.
  static std::uint16_t next_level(std::uint16_t level) {
    static_assert(kLevelsInRange < std::numeric_limits<std::uint16_t>::max());
    if (level >= kLevelsInRange) estimation_internal::refuse_beyond_levels_in_range();
    return static_cast<std::uint16_t>(level + 1);
  }

  // The states that the won and the lost spin from (balance, mark, level)
  // lead to, with play_simulated_run's arithmetic.
  std::pair<Child, Child> children(StakeLadder& ladder, double balance, std::uint16_t level,
                                   double mark) const {
    const StakeLadder::Step& step = ladder.at(level);
    const double after = round2(balance - step.stake);
    const double won = after + step.credit;
    Child win{};
    if (won > mark) {
      win = {plays(ladder, won, 1) ? Kind::kSeries : Kind::kEnd, won, 1};
    } else if (bits_of(won) == bits_of(balance)) {
      win = {Kind::kSelf, won, level};
    } else {
      win = {plays(ladder, won, level) ? Kind::kInner : Kind::kEnd, won, level};
    }
    const std::uint16_t lost_level = next_level(level);
    const Child loss{plays(ladder, after, lost_level) ? Kind::kInner : Kind::kEnd, after,
                     lost_level};
    return {win, loss};
  }

  // The node of an inner child, added unless it is known; kNone for the
  // other kinds. Throws std::logic_error for a known state whose walk has
  // not finished: the states of the series would form a cycle.
  static std::uint32_t enter(Workspace& work, const Child& child) {
    if (child.kind != Kind::kInner) return StateIndex::kNone;
    const auto next = static_cast<std::uint32_t>(work.balances.size());
    const auto [index, added] = work.inner.insert(bits_of(child.balance), child.level, next);
    if (added) {
      work.balances.push_back(child.balance);
      work.levels.push_back(child.level);
      work.nodes.push_back({});
      work.status.push_back(0);
      work.stack.push_back(index);
    } else if (work.status[index] == 1) {
      // Within a series a lost spin raises the level and a won one moves
      // the balance monotonically; only a won spin that leaves the state as
      // it was returns to it, and that is kSelf.
      throw std::logic_error("exact odds: the states of a series form a cycle");
    }
    return index;
  }

  // Adds a state to a list kept in increasing order, where the state it
  // equals, if any, can only be the last.
  static void add_in_order(std::vector<Workspace::Weighed>& states, double balance, double mass) {
    if (!states.empty() && bits_of(states.back().balance) == bits_of(balance)) {
      states.back().mass += mass;
    } else {
      states.push_back({balance, mass});
    }
  }

  // Whether state a comes before b in a level's order: by balance, and -0
  // before +0, which are different states.
  static bool before(double a, double b) { return a < b || (a == b && bits_of(a) > bits_of(b)); }

  // The same series as solve_series, where every level that it plays gains
  // at least a cent on a won spin: then a won spin leads to a higher balance
  // at the same level and a lost one to the next level, so the states taken
  // level by level, each level's in increasing order, come each after every
  // state that leads to it. A level's states are those reached by a lost
  // spin (found, in order, from the level before) merged with those reached
  // by a won spin (found in order too): no table of states is needed. False,
  // with nothing of `result` to keep, where a level gains nothing.
  bool solve_series_by_levels(Workspace& work, double mark, std::uint64_t budget,
                              SeriesResult& result) const {
    result = SeriesResult{};
    result.mark = mark;
    if (!limits_.whole_cents_exact()) return false;
    work.exit_index.clear();
    work.arrivals.assign(1, {mark, 1.0});
    Value& unit = result.unit;
    const auto end = [&](double balance, double chance) {
      if (balance >= target_) {
        unit.goal += chance;
      } else {
        unit.floor += chance;
      }
      unit.balance += chance * balance;
    };
    for (std::uint16_t level = 1; !work.arrivals.empty(); level = next_level(level)) {
      // A copy: the tests below may work further levels out, moving the ladder.
      const StakeLadder::Step step = work.ladder.at(level);
      if (step.credit_cents - step.stake_cents < 1) return false;
      const std::uint16_t lost_level = next_level(level);
      result.largest_level = std::max<std::size_t>(result.largest_level, level);
      work.next_arrivals.clear();
      work.won.clear();
      std::size_t from_loss = 0;
      std::size_t from_win = 0;
      while (from_loss < work.arrivals.size() || from_win < work.won.size()) {
        Workspace::Weighed state{};
        if (from_win == work.won.size() ||
            (from_loss < work.arrivals.size() &&
             before(work.arrivals[from_loss].balance, work.won[from_win].balance))) {
          state = work.arrivals[from_loss++];
        } else if (from_loss < work.arrivals.size() && bits_of(work.arrivals[from_loss].balance) ==
                                                           bits_of(work.won[from_win].balance)) {
          state = {work.won[from_win].balance,
                   work.arrivals[from_loss++].mass + work.won[from_win].mass};
          ++from_win;
        } else {
          state = work.won[from_win++];
        }
        if (++result.states > budget) {
          result.over = true;
          return true;
        }
        unit.spins += state.mass;
        // The two spins, with play_simulated_run's arithmetic.
        const double after = round2(state.balance - step.stake);
        const double won = after + step.credit;
        const double won_chance = kWinChance * state.mass;
        if (won > mark) {
          if (plays(work.ladder, won, 1)) {
            const auto slot = static_cast<std::uint32_t>(result.exits.size());
            const auto [index, added] = work.exit_index.insert(bits_of(won), 0, slot);
            if (added) result.exits.push_back({won, 0.0});
            result.exits[index].second += won_chance;
          } else {
            end(won, won_chance);
          }
        } else if (plays(work.ladder, won, level)) {
          add_in_order(work.won, won, won_chance);
        } else {
          end(won, won_chance);
        }
        if (plays(work.ladder, after, lost_level)) {
          add_in_order(work.next_arrivals, after, kLossChance * state.mass);
        } else {
          end(after, kLossChance * state.mass);
        }
      }
      std::swap(work.arrivals, work.next_arrivals);
    }
    return true;
  }

  // One series on its own: its states by a walk that finishes a state after
  // the states it leads to, and then the chance of every state passed on
  // from each state to those after it, in the reverse of that order.
  SeriesResult solve_series(Workspace& work, double mark, std::uint64_t budget) const {
    SeriesResult result;
    result.mark = mark;
    if (walk_series(work, mark, budget, result)) pass_on_chances(work, result);
    return result;
  }

  // The walk of solve_series: work.finished gets the series' states, each
  // after the states it leads to, and `result` their count and largest
  // level. False, with result.over, at more states than `budget`.
  bool walk_series(Workspace& work, double mark, std::uint64_t budget, SeriesResult& result) const {
    work.inner.clear();
    work.exit_index.clear();
    work.nodes.clear();
    work.balances.clear();
    work.levels.clear();
    work.stack.clear();
    work.status.clear();
    work.finished.clear();
    work.inner.insert(bits_of(mark), 1, 0);
    work.balances.push_back(mark);
    work.levels.push_back(1);
    work.nodes.push_back({});
    work.status.push_back(0);
    work.stack.push_back(0);
    while (!work.stack.empty()) {
      const std::uint32_t at = work.stack.back();
      if (work.status[at] == 2) {
        work.stack.pop_back();
        continue;
      }
      if (work.status[at] == 0) {
        work.status[at] = 1;
        result.largest_level = std::max<std::size_t>(result.largest_level, work.levels[at]);
        const auto [win, loss] = children(work.ladder, work.balances[at], work.levels[at], mark);
        const std::size_t waiting = work.stack.size();
        const std::uint32_t win_node = enter(work, win);
        const std::uint32_t loss_node = enter(work, loss);
        work.nodes[at] = {win.balance, loss.balance, win_node, loss_node, win.kind, loss.kind};
        if (work.balances.size() > budget) {
          result.states = work.balances.size();
          result.over = true;
          return false;
        }
        if (work.balances.size() == StateIndex::kNone) {
          throw TooManyStates("exact odds: one series has more states than can be held");
        }
        if (work.stack.size() != waiting) continue;
      }
      work.status[at] = 2;
      work.finished.push_back(at);
      work.stack.pop_back();
    }
    result.states = work.balances.size();
    return true;
  }

  // The second half of solve_series: the chance of reaching each state of
  // the walk, passed on in the reverse of the order it finished, and what
  // the series gives.
  void pass_on_chances(Workspace& work, SeriesResult& result) const {
    Value& unit = result.unit;
    const auto pass = [&](Kind kind, double balance, std::uint32_t node, double chance) {
      switch (kind) {
        case Kind::kEnd:
          if (balance >= target_) {
            unit.goal += chance;
          } else {
            unit.floor += chance;
          }
          unit.balance += chance * balance;
          break;
        case Kind::kSeries: {
          const auto slot = static_cast<std::uint32_t>(result.exits.size());
          const auto [index, added] = work.exit_index.insert(bits_of(balance), 0, slot);
          if (added) result.exits.push_back({balance, 0.0});
          result.exits[index].second += chance;
          break;
        }
        case Kind::kInner:
          work.mass[node] += chance;
          break;
        case Kind::kSelf:
          throw std::logic_error("exact odds: a state without a value");
      }
    };
    work.mass.assign(work.nodes.size(), 0.0);
    work.mass[0] = 1.0;
    for (auto it = work.finished.rbegin(); it != work.finished.rend(); ++it) {
      const Workspace::Node& node = work.nodes[*it];
      const double mass = work.mass[*it];
      if (node.win_kind == Kind::kSelf) {
        // The state is played again after every won spin, so it is played
        // 1 / kLossChance times for each time it is reached, and left at
        // last by its lost spin.
        unit.spins += mass / kLossChance;
        pass(node.loss_kind, node.loss_balance, node.loss_node, mass);
      } else {
        unit.spins += mass;
        pass(node.win_kind, node.win_balance, node.win_node, kWinChance * mass);
        pass(node.loss_kind, node.loss_balance, node.loss_node, kLossChance * mass);
      }
    }
  }

  // The workspaces of the walks, kept between series and rounds.
  struct Workspaces {
    std::vector<std::unique_ptr<Workspace>> spare;
    std::mutex mutex;
  };

  // Every series, in rounds of the lowest marks not yet solved; a series
  // only leads to higher marks.
  void search(double start) {
    std::set<double> pending;
    pending.insert(start);
    series_.insert(bits_of(start), 0, 0);
    marks_.push_back(start);
    Workspaces workspaces;
    while (!pending.empty()) {
      std::vector<double> round;
      while (!pending.empty() && round.size() < kSeriesPerRound) {
        round.push_back(*pending.begin());
        pending.erase(pending.begin());
      }
      std::vector<SeriesResult> results = solve_round(round, workspaces);
      // Every workspace is back among the spare ones: what they hold is
      // what the round's walks held at most.
      std::uint64_t working_bytes = 0;
      for (const auto& work : workspaces.spare) working_bytes += work->bytes();
      keep_results(results, pending);
      note_memory(working_bytes + pending.size() * 48);
      chance_.resize(marks_.size(), 0.0);
      // Every series below the lowest mark waiting has its chance of
      // starting: the series that lead to it have lower marks still, and
      // a series only leads to higher marks.
      take_passable(pending.empty() ? HUGE_VAL : *pending.begin());
      if (progress_ && states_ - reported_ >= kStatesPerReport) {
        reported_ = states_;
        progress_({ExactOddsProgress::Phase::kExploring, states_, explored_,
                   explored_ + pending.size(), covered(last_mark_)});
      }
    }
  }

  // The series of one round, each solved on a spare workspace, while the
  // series of the rounds before whose chance of starting is known are
  // passed on.
  std::vector<SeriesResult> solve_round(const std::vector<double>& round, Workspaces& workspaces) {
    const std::uint64_t budget = options_.max_states - states_;
    std::vector<SeriesResult> results(round.size());
    const auto solve_one = [&](std::size_t i) {
      std::unique_ptr<Workspace> work;
      {
        std::lock_guard lock(workspaces.mutex);
        if (!workspaces.spare.empty()) {
          work = std::move(workspaces.spare.back());
          workspaces.spare.pop_back();
        }
      }
      if (!work) work = std::make_unique<Workspace>(ladder_);
      // Solved into a result of this thread's own and stored once: the
      // results of a round lie side by side, and a walk that wrote its
      // sums into them state by state would share their cache lines
      // with the other threads'.
      SeriesResult result;
      if (!solve_series_by_levels(*work, round[i], budget, result)) {
        result = solve_series(*work, round[i], budget);
      }
      // The marks known before the round, told apart here on the
      // threads: nothing is added to the index while a round is solved.
      for (const auto& exit : result.exits) {
        if (series_.find(bits_of(exit.first), 0) == StateIndex::kNone) {
          result.unknown.push_back(exit.first);
        }
      }
      results[i] = std::move(result);
      std::lock_guard lock(workspaces.mutex);
      workspaces.spare.push_back(std::move(work));
    };
    // The series of the rounds before whose chance of starting is known
    // are passed on meanwhile, as one more task, the first taken.
    const std::size_t passing = folding_.empty() ? 0 : 1;
    const auto task = [&](std::size_t i) {
      if (i < passing) {
        pass_on(folding_);
      } else {
        solve_one(i - passing);
      }
    };
    const std::size_t tasks = round.size() + passing;
    // A round too small to share, by the states of the series so far,
    // stays on the calling thread.
    const double states_per_series =
        explored_ == 0 ? 0 : static_cast<double>(states_) / static_cast<double>(explored_);
    if (options_.for_each &&
        (options_.share_small_work ||
         states_per_series * static_cast<double>(round.size()) >= kStatesToShare)) {
      options_.for_each(tasks, task);
    } else {
      for (std::size_t i = 0; i < tasks; ++i) task(i);
    }
    for (const SeriesResult& done : folding_) {
      exit_bytes_ -= done.exits.capacity() * sizeof(std::pair<double, double>);
    }
    folding_.clear();
    return results;
  }

  // Counts a round's series against the limit, in the round's order, and
  // keeps them waiting for their chance of starting; the marks they lead
  // to that no series had yet join `pending`.
  void keep_results(std::vector<SeriesResult>& results, std::set<double>& pending) {
    for (SeriesResult& result : results) {
      if (result.over || states_ + result.states > options_.max_states) {
        estimation_internal::refuse_too_many_states(limits_, options_.max_states,
                                                    states_ + result.states, covered(result.mark),
                                                    explored_ == 0);
      }
      states_ += result.states;
      largest_level_ = std::max(largest_level_, result.largest_level);
      for (const double mark : result.unknown) {
        const auto position = static_cast<std::uint32_t>(marks_.size());
        if (series_.insert(bits_of(mark), 0, position).second) {
          marks_.push_back(mark);
          pending.insert(mark);
        }
      }
      result.unknown = {};
      exit_bytes_ += result.exits.capacity() * sizeof(std::pair<double, double>);
      last_mark_ = result.mark;
      waiting_.push_back(std::move(result));
      ++explored_;
    }
  }

  // Moves the series waiting below `below` to folding_, by rising mark.
  void take_passable(double below) {
    std::sort(waiting_.begin(), waiting_.end(),
              [](const SeriesResult& a, const SeriesResult& b) { return a.mark < b.mark; });
    const auto end = std::partition_point(waiting_.begin(), waiting_.end(),
                                          [&](const SeriesResult& r) { return r.mark < below; });
    folding_.assign(std::make_move_iterator(waiting_.begin()), std::make_move_iterator(end));
    waiting_.erase(waiting_.begin(), end);
  }

  // The chance of starting each series, passed on from the lowest mark up,
  // and what the run is worth: the sum over the series of that chance
  // times what each gives per unit of it. `series` by rising mark, each
  // after every series that leads to it.
  void pass_on(const std::vector<SeriesResult>& series) {
    for (const SeriesResult& one : series) {
      const double reached = chance_[checked(series_.find(bits_of(one.mark), 0))];
      value_.goal += reached * one.unit.goal;
      value_.floor += reached * one.unit.floor;
      value_.balance += reached * one.unit.balance;
      value_.spins += reached * one.unit.spins;
      for (const auto& exit : one.exits) {
        chance_[checked(series_.find(bits_of(exit.first), 0))] += reached * exit.second;
      }
    }
  }

  // What the run is worth, once the search has passed on the chances of
  // all but the last series.
  Value combine() {
    if (progress_) progress_({ExactOddsProgress::Phase::kSolving, 0, 0, marks_.size(), 1.0});
    pass_on(folding_);
    folding_.clear();
    if (!waiting_.empty()) {
      throw std::logic_error("exact odds: a series whose chance of starting is not known");
    }
    if (progress_) {
      progress_({ExactOddsProgress::Phase::kSolving, states_, marks_.size(), marks_.size(), 1.0});
    }
    return value_;
  }

  static std::uint32_t checked(std::uint32_t index) {
    if (index == StateIndex::kNone) {
      throw std::logic_error("exact odds: a series that the search did not find");
    }
    return index;
  }

  void note_memory(std::uint64_t extra) {
    std::uint64_t bytes = extra + series_.bytes() + marks_.capacity() * sizeof(double) +
                          (waiting_.capacity() + folding_.capacity()) * sizeof(SeriesResult) +
                          chance_.capacity() * sizeof(double);
    bytes += exit_bytes_;
    peak_bytes_ = std::max(peak_bytes_, bytes);
  }

  double covered(double mark) const {
    if (!(limits_.goal > 0)) return 1.0;
    return std::clamp((mark - limits_.initial_balance) / limits_.goal, 0.0, 1.0);
  }

  RunLimits limits_;
  StakeLadder ladder_;
  double target_;
  ExactOddsOptions options_;
  const ExactOddsProgressFn& progress_;

  StateIndex series_;          // mark -> position in marks_
  std::vector<double> marks_;  // in the order found
  // The series solved whose chance of starting is not known yet, and those
  // whose chance is, by rising mark, to be passed on with the next round.
  std::vector<SeriesResult> waiting_;
  std::vector<SeriesResult> folding_;
  std::vector<double> chance_ = std::vector<double>(1, 1.0);  // by position in marks_
  Value value_{};
  double last_mark_ = 0;        // of the last series solved
  std::uint64_t explored_ = 0;  // series solved

  std::uint64_t states_ = 0;
  std::uint64_t reported_ = 0;
  std::uint64_t peak_bytes_ = 0;
  std::uint64_t exit_bytes_ = 0;  // the exits of the series solved
  std::size_t largest_level_ = 0;
};

}  // namespace

ExactOdds exact_odds(const RunLimits& limits, const ExactOddsOptions& options,
                     const ExactOddsProgressFn& progress) {
  return Solver(limits, options, progress).run();
}

ExactOdds exact_odds(double base_unit, double initial_balance, double goal, double max_loss,
                     const ExactOddsOptions& options, const ExactOddsProgressFn& progress) {
  return exact_odds(RunLimits(base_unit, initial_balance, goal, max_loss), options, progress);
}

}  // namespace orvanta
