#include "strategy/estimation/exact_odds.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "strategy/rules/money.h"
#include "strategy/rules/splitmix64.h"

namespace orvanta {

namespace {

std::uint64_t bits_of(double x) { return std::bit_cast<std::uint64_t>(x); }

// An open-addressing table from (balance bits, Level) to an index. Clearing
// is O(1) through a generation stamp, because a table is cleared once per
// series and series are many.
class StateIndex {
 public:
  static constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();

  StateIndex() : slots_(kInitialSlots) {}

  void clear() {
    size_ = 0;
    if (++generation_ == 0) {
      std::fill(slots_.begin(), slots_.end(), Slot{});
      generation_ = 1;
    }
  }

  std::uint32_t find(std::uint64_t bits, std::uint16_t level) const {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t at = hash(bits, level) & mask;; at = (at + 1) & mask) {
      const Slot& slot = slots_[at];
      if (slot.generation != generation_) return kNone;
      if (slot.bits == bits && slot.level == level) return slot.index;
    }
  }

  // The index stored for the key, and whether it was added now with
  // `index`.
  std::pair<std::uint32_t, bool> insert(std::uint64_t bits, std::uint16_t level,
                                        std::uint32_t index) {
    if (2 * (size_ + 1) > slots_.size()) grow();
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t at = hash(bits, level) & mask;; at = (at + 1) & mask) {
      Slot& slot = slots_[at];
      if (slot.generation != generation_) {
        slot = {bits, index, level, generation_};
        ++size_;
        return {index, true};
      }
      if (slot.bits == bits && slot.level == level) return {slot.index, false};
    }
  }

  std::size_t size() const { return size_; }
  std::size_t bytes() const { return slots_.capacity() * sizeof(Slot); }

 private:
  static constexpr std::size_t kInitialSlots = 1024;

  struct Slot {
    std::uint64_t bits = 0;
    std::uint32_t index = 0;
    std::uint16_t level = 0;
    std::uint16_t generation = 0;  // current generation: in use
  };

  static std::size_t hash(std::uint64_t bits, std::uint16_t level) {
    // splitmix64's finaliser: neighbouring balances differ in their low bits
    // only, which it spreads over the whole word.
    return static_cast<std::size_t>(splitmix64_mix(bits ^ (std::uint64_t{level} << 48)));
  }

  void grow() {
    std::vector<Slot> old(slots_.size() * 2);
    old.swap(slots_);
    const std::uint16_t live = generation_;
    generation_ = 1;
    size_ = 0;
    for (const Slot& slot : old) {
      if (slot.generation == live) insert(slot.bits, slot.level, slot.index);
    }
  }

  std::vector<Slot> slots_;
  std::size_t size_ = 0;
  std::uint16_t generation_ = 1;
};

// Below this magnitude a double's unit in the last place is at most 2^-13,
// so a balance of the run, rounded to a cent by every debit and then
// credited, lies within a few thousandths of a cent of its whole cents:
// every comparison with a cent to spare, and every debit's rounding, goes
// as in whole cents, and balances a cent apart are different doubles.
constexpr double kExactAmount = 1e12;
constexpr double kExactCents = kExactAmount * 100;

// The levels of a series that state_count_floor counts, in whole cents.
struct FloorLevel {
  double stake;   // s_L
  double net;     // n_L: what a won spin at this level gains
  double staked;  // S_L: s_1 + ... + s_L, the deficit after losing levels 1 to L
};

// How many subsets of nets (each larger than all before it together) sum to
// at least `need`. Such sums are all distinct, and taking the largest first
// settles at each step which way every subset goes but one.
double subsets_reaching(const std::vector<FloorLevel>& levels, std::size_t count, double need) {
  std::vector<double> below(count + 1, 0.0);  // below[i]: the sum of the first i nets
  for (std::size_t i = 0; i < count; ++i) below[i + 1] = below[i] + levels[i].net;
  double subsets = 0;
  for (std::size_t i = count; i > 0; --i) {
    if (need <= 0) return subsets + std::ldexp(1.0, static_cast<int>(i));
    if (need > below[i]) return subsets;
    if (need <= below[i - 1]) {
      subsets += std::ldexp(1.0, static_cast<int>(i - 1));  // with net i, any of the rest
    } else {
      need -= levels[i - 1].net;  // net i is needed
    }
  }
  return subsets + (need <= 0 ? 1 : 0);
}

// The states of one series that state_count_floor counts: the mark itself,
// and at each level L >= 2 the deficits s_1 + ... + s_(L-1) less a distinct
// sum of the nets of levels 2 to L-1 (one win at each level before its
// loss), before and after one win at L, wherever the stake of L may still
// be lost. `levels[j]` is level j + 2; `room` the cents from the mark to the
// loss floor, less one for the hair by which a balance may miss its cent.
double series_floor(const std::vector<FloorLevel>& levels, double mark, double room) {
  double states = 1;
  for (std::size_t j = 0; j < levels.size(); ++j) {
    const FloorLevel& level = levels[j];
    if (level.staked > mark + kExactCents) break;  // balances beyond whole cents
    const double need = level.staked - room;       // of the nets of levels 2 to L-1
    const double arrivals = subsets_reaching(levels, j, need);
    if (arrivals == 0) break;
    states += 2 * arrivals;
  }
  return states;
}

// What a run is worth from a state on: the chance of each end, the mean
// final balance and the mean number of spins still to come.
struct Value {
  double goal;
  double floor;
  double balance;
  double spins;
};

// state_count_floor over the first `most_series` series at most.
double count_floor(const RunLimits& limits, double most_series);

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
      refuse_at_once();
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
    if (level >= kLevelsInRange) {
      throw std::length_error(
          "exact odds refused: the run reaches level " + std::to_string(kLevelsInRange) +
          ", beyond which its stakes cannot be worked out (a larger base unit would fit)");
    }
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
  // other kinds. Throws when the series holds more states than `budget`.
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

  // One series on its own: its states by a walk that finishes a state after
  // the states it leads to, and then the chance of every state passed on
  // from each state to those after it, in the reverse of that order.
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

  SeriesResult solve_series(Workspace& work, double mark, std::uint64_t budget) const {
    SeriesResult result;
    result.mark = mark;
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
          return result;
        }
        if (work.balances.size() == StateIndex::kNone) {
          throw std::length_error("exact odds: one series has more states than can be held");
        }
        if (work.stack.size() != waiting) continue;
      }
      work.status[at] = 2;
      work.finished.push_back(at);
      work.stack.pop_back();
    }
    result.states = work.balances.size();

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

    return result;
  }

  // Every series, in rounds of the lowest marks not yet solved; a series
  // only leads to higher marks.
  void search(double start) {
    std::set<double> pending;
    pending.insert(start);
    series_.insert(bits_of(start), 0, 0);
    marks_.push_back(start);
    std::vector<std::unique_ptr<Workspace>> spare;
    std::mutex spare_mutex;
    while (!pending.empty()) {
      std::vector<double> round;
      while (!pending.empty() && round.size() < kSeriesPerRound) {
        round.push_back(*pending.begin());
        pending.erase(pending.begin());
      }
      const std::uint64_t budget = options_.max_states - states_;
      std::vector<SeriesResult> results(round.size());
      const auto solve_one = [&](std::size_t i) {
        std::unique_ptr<Workspace> work;
        {
          std::lock_guard lock(spare_mutex);
          if (!spare.empty()) {
            work = std::move(spare.back());
            spare.pop_back();
          }
        }
        if (!work) work = std::make_unique<Workspace>(ladder_);
        if (!solve_series_by_levels(*work, round[i], budget, results[i])) {
          results[i] = solve_series(*work, round[i], budget);
        }
        std::lock_guard lock(spare_mutex);
        spare.push_back(std::move(work));
      };
      if (options_.for_each) {
        options_.for_each(round.size(), solve_one);
      } else {
        for (std::size_t i = 0; i < round.size(); ++i) solve_one(i);
      }
      // Every workspace is back among the spare ones: what they hold is
      // what the round's walks held at most.
      std::uint64_t working_bytes = 0;
      for (const auto& work : spare) working_bytes += work->bytes();
      for (SeriesResult& result : results) {
        if (result.over || states_ + result.states > options_.max_states) {
          refuse(states_ + result.states, result.mark);
        }
        states_ += result.states;
        largest_level_ = std::max(largest_level_, result.largest_level);
        for (const auto& exit : result.exits) {
          const auto position = static_cast<std::uint32_t>(marks_.size());
          if (series_.insert(bits_of(exit.first), 0, position).second) {
            marks_.push_back(exit.first);
            pending.insert(exit.first);
          }
        }
        exit_bytes_ += result.exits.capacity() * sizeof(std::pair<double, double>);
        solved_.push_back(std::move(result));
        ++explored_;
      }
      note_memory(working_bytes + pending.size() * 48);
      if (progress_ && states_ - reported_ >= kStatesPerReport) {
        reported_ = states_;
        progress_({ExactOddsProgress::Phase::kExploring, states_, explored_,
                   explored_ + pending.size(), covered(solved_.back().mark)});
      }
    }
  }

  // The chance of starting each series, passed on from the lowest mark up,
  // and what the run is worth: the sum over the series of that chance
  // times what each gives per unit of it.
  Value combine() {
    if (progress_) progress_({ExactOddsProgress::Phase::kSolving, 0, 0, marks_.size(), 1.0});
    std::sort(solved_.begin(), solved_.end(),
              [](const SeriesResult& a, const SeriesResult& b) { return a.mark < b.mark; });
    std::vector<double> chance(marks_.size(), 0.0);  // by position in marks_
    chance[0] = 1.0;
    Value value{};
    for (const SeriesResult& series : solved_) {
      const double reached = chance[checked(series_.find(bits_of(series.mark), 0))];
      value.goal += reached * series.unit.goal;
      value.floor += reached * series.unit.floor;
      value.balance += reached * series.unit.balance;
      value.spins += reached * series.unit.spins;
      for (const auto& exit : series.exits) {
        chance[checked(series_.find(bits_of(exit.first), 0))] += reached * exit.second;
      }
    }
    if (progress_) {
      progress_({ExactOddsProgress::Phase::kSolving, states_, marks_.size(), marks_.size(), 1.0});
    }
    return value;
  }

  static std::uint32_t checked(std::uint32_t index) {
    if (index == StateIndex::kNone) {
      throw std::logic_error("exact odds: a series that the search did not find");
    }
    return index;
  }

  void note_memory(std::uint64_t extra) {
    std::uint64_t bytes = extra + series_.bytes() + marks_.capacity() * sizeof(double) +
                          solved_.capacity() * sizeof(SeriesResult);
    bytes += exit_bytes_;
    peak_bytes_ = std::max(peak_bytes_, bytes);
  }

  double covered(double mark) const {
    if (!(limits_.goal > 0)) return 1.0;
    return std::clamp((mark - limits_.initial_balance) / limits_.goal, 0.0, 1.0);
  }

  // Before any work: a run whose states cannot fit.
  void refuse_at_once() const {
    const double floor = state_count_floor(limits_);
    if (!(floor > static_cast<double>(options_.max_states))) return;
    const std::string limit = std::to_string(options_.max_states);
    if (limits_.max_loss == HUGE_VAL) {
      throw std::length_error(
          "exact odds refused: without a loss limit the run has unbounded states (balance, "
          "initial_balance_1, Level), more than the state limit of " +
          limit + "; a finite loss limit is needed");
    }
    if (floor == HUGE_VAL) {
      throw std::length_error(
          "exact odds refused: with a goal that is never reached the run has unbounded states "
          "(balance, initial_balance_1, Level), more than the state limit of " +
          limit + "; a finite goal is needed");
    }
    char count[64];
    std::snprintf(count, sizeof count, "%.3g", floor);
    char needed[64];
    std::snprintf(needed, sizeof needed, "%.0f", std::ceil(floor));
    const bool first_series = count_floor(limits_, 1) > static_cast<double>(options_.max_states);
    throw std::length_error(
        "exact odds refused: the run has more than " + limit +
        " states (balance, initial_balance_1, Level), the state limit: at "
        "least " +
        count + (first_series ? " within its first series already" : "") +
        ", counted before the work; what would fit: a state limit of at "
        "least " +
        needed +
        (first_series ? ", or a smaller loss limit" : ", or a smaller goal or loss limit") +
        ", or a larger base unit");
  }

  [[noreturn]] void refuse(std::uint64_t states, double mark) const {
    std::string message = "exact odds refused: the run has more than " +
                          std::to_string(options_.max_states) +
                          " states (balance, initial_balance_1, Level), the state limit";
    const double share = covered(mark);
    if (explored_ == 0 || share < 1e-3) {
      message +=
          ", within its first series already; a smaller loss limit or a larger base unit "
          "would fit";
    } else {
      // The marks are explored from the lowest up, at a roughly even
      // density, and a series holds about as many states as its mark lies
      // above the loss floor. So the states of the marks up to a share x of
      // the goal G grow as d x G + (x G)^2 / 2, with d the loss limit.
      const double d = limits_.max_loss;
      const double g = limits_.goal;
      const auto weight = [](double loss, double goal) { return loss * goal + goal * goal / 2; };
      const double estimate = static_cast<double>(states) * weight(d, g) / weight(d, share * g);
      // What fits, with a tenth to spare.
      const double room = 0.9 * static_cast<double>(options_.max_states) / estimate * weight(d, g);
      const double fitting_goal = -d + std::sqrt(d * d + 2 * room);
      const double fitting_loss = (room - g * g / 2) / g;
      char text[400];
      int length = std::snprintf(text, sizeof text,
                                 " (about %.3g states in all, estimated from %.1f%% of the way "
                                 "to the target); what would fit: a state limit of about %.3g, "
                                 "or a goal of about %.2f",
                                 estimate, 100 * share, 1.1 * estimate, fitting_goal);
      if (fitting_loss > 0 && length > 0) {
        std::snprintf(text + length, sizeof text - static_cast<std::size_t>(length),
                      ", or a loss limit of about %.2f", fitting_loss);
      }
      message += text;
      message += ", or a larger base unit";
    }
    throw std::length_error(message);
  }

  RunLimits limits_;
  StakeLadder ladder_;
  double target_;
  ExactOddsOptions options_;
  const ExactOddsProgressFn& progress_;

  StateIndex series_;                 // mark -> position in marks_
  std::vector<double> marks_;         // in the order found
  std::vector<SeriesResult> solved_;  // in the order solved
  std::uint64_t explored_ = 0;        // series solved

  std::uint64_t states_ = 0;
  std::uint64_t reported_ = 0;
  std::uint64_t peak_bytes_ = 0;
  std::uint64_t exit_bytes_ = 0;  // the exits of the series solved
  std::size_t largest_level_ = 0;
};

}  // namespace

namespace {

double count_floor(const RunLimits& limits, double most_series) {
  StakeLadder ladder(limits);
  const double start = limits.initial_balance;
  const double target = start + limits.goal;
  const auto plays = [&](double balance, std::size_t level) {
    return balance >= ladder.at(level).threshold && balance < target;
  };
  if (!plays(start, 1)) return 0;
  if (limits.max_loss == HUGE_VAL) return HUGE_VAL;
  // The run of losses from the start: one state per level. It ends, as the
  // stakes double up to the first one beyond every finite amount. A level on
  // it whose won spin gains climbs, win after win, above the mark; without a
  // reachable goal every new mark does so again.
  double losses = 0;
  bool climbs = false;
  // Past kLevelsInRange no stake can be worked out: the work refuses such a
  // run, and the count stops there.
  for (double balance = start; losses < static_cast<double>(kLevelsInRange) &&
                               plays(balance, static_cast<std::size_t>(losses) + 1);) {
    const StakeLadder::Step& step = ladder.at(static_cast<std::size_t>(++losses));
    climbs = climbs || step.credit > step.stake;
    balance = round2(balance - step.stake);
  }
  if (limits.goal == HUGE_VAL && climbs) return HUGE_VAL;
  if (!(std::fabs(start) < kExactAmount)) return losses;

  // The stakes in cents, as long as each level's structure holds: stakes
  // that do not shrink, a won spin that gains at most its stake and more
  // than all the levels before it together, and a deficit that one win at
  // every level cannot turn into a gain.
  const auto cents = [](double amount) { return std::round(amount * 100); };
  const StakeLadder::Step& first = ladder.at(1);
  const double first_net = cents(first.credit) - cents(first.stake);
  std::vector<FloorLevel> levels;
  double staked = cents(first.stake);
  double nets = 0;
  for (std::size_t level = 2;; ++level) {
    const StakeLadder::Step& step = ladder.at(level);
    const double stake = cents(step.stake);
    const double net = cents(step.credit) - stake;
    const double previous = levels.empty() ? cents(first.stake) : levels.back().stake;
    if (!(stake <= kExactCents) || stake < previous || net < 0 || net > stake || net <= nets ||
        staked - (nets + net) < 0) {
      break;
    }
    staked += stake;
    nets += net;
    levels.push_back({stake, net, staked});
  }

  // Series k starts at the mark that k won first spins reach, while it is
  // below the target; its room grows with it, and so does its count, so a
  // block of series counts at least as often as its first one.
  const double mark = cents(start);
  const double room = std::fmin(cents(std::fmin(limits.max_loss, kExactAmount)), 2 * kExactCents);
  const double target_cents = std::fmin(cents(std::fmin(target, kExactAmount)), kExactCents);
  double series = 1;
  if (first_net > 0) series = std::fmax(1, std::ceil((target_cents - 1 - mark) / first_net));
  series = std::fmin(series, most_series);
  double states = 0;
  for (double k = 0; k < series;) {
    const double block = std::fmin(series - k, std::fmax(1, std::floor(k / 16)));
    states += block * series_floor(levels, mark + k * first_net, room + k * first_net - 1);
    k += block;
  }
  return std::fmax(states, losses);
}

}  // namespace

double state_count_floor(const RunLimits& limits) { return count_floor(limits, HUGE_VAL); }

ExactOdds exact_odds(const RunLimits& limits, const ExactOddsOptions& options,
                     const ExactOddsProgressFn& progress) {
  return Solver(limits, options, progress).run();
}

ExactOdds exact_odds(double base_unit, double initial_balance, double goal, double max_loss,
                     const ExactOddsOptions& options, const ExactOddsProgressFn& progress) {
  return exact_odds(RunLimits(base_unit, initial_balance, goal, max_loss), options, progress);
}

}  // namespace orvanta
