#include "strategy/estimation/internal/live_chain.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <numeric>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>

#include "strategy/rules/errors.h"
#include "strategy/rules/money.h"
#include "strategy/rules/ten_street_bet.h"

namespace orvanta::estimation_internal {

namespace {

// Below this magnitude an amount's cents are far below 2^53, and a product
// with 100 or a sum of two amounts is off by far less than half a cent.
constexpr double kCentsExact = 1e11;

// How often, in states, the progress is reported at most.
constexpr std::uint64_t kStatesPerReport = 0x40000;

// The levels of a series at whose end the later series found are passed
// to `found` (LiveSeriesWalker::solve).
constexpr std::uint32_t kPublishedLevels = 2;

// llround(x * 100) below 1e13 in magnitude, where a double holds every
// cent and the product is off by far less than half a cent; kNoCents
// beyond.
std::int64_t cents_of(double x) {
  return std::fabs(x) < 1e13 ? static_cast<std::int64_t>(std::llround(x * 100)) : kNoCents;
}

[[noreturn]] void refuse_too_many_states(std::uint64_t max_states) {
  throw TooManyStates("the live run has more than " + std::to_string(max_states) +
                      " states (balance, high-water mark, level, stake); a smaller goal or "
                      "loss limit, or a larger base unit, fits");
}

}  // namespace

LiveRounds::LiveRounds(const LiveMoneyRule& rule)
    : rule_(rule),
      floor_(rule.initial_balance - rule.max_loss),
      target_(rule.initial_balance + rule.goal),
      level_two_bet_(live_lost_round(rule, {0, 0, 1, 0}).bet_amount),
      level_two_stake_(round2(live_staked(level_two_bet_, 0))),
      level_two_ok_(street_ok(level_two_bet_)),
      series_bet_(round2(10 * rule.base_unit)),
      stakes_{},
      last_(stakes_.data()) {}

bool LiveRounds::street_ok(double bet_amount) const {
  return round2(bet_amount / 10) <= rule_.max_street;
}

void LiveRounds::fill(Stake& slot, double bet_amount) const {
  const double staked = live_staked(bet_amount, 0);
  slot.bits = std::bit_cast<std::uint64_t>(bet_amount);
  slot.stake = round2(staked);
  slot.credit = round2((12 * staked) / 10);
  slot.credit_cents = std::fabs(slot.credit) < kCentsExact ? std::nearbyint(slot.credit * 100) : -1;
  slot.doubled = round2(2 * bet_amount);
  slot.doubled_stake = round2(live_staked(slot.doubled, 0));
  slot.recovery_below = round2((2 * bet_amount) / 10);
  slot.street_ok = street_ok(bet_amount);
  slot.doubled_ok = street_ok(slot.doubled);
}

LiveRounds::Round LiveRounds::round(double balance, double mark, std::uint32_t level,
                                    double bet_amount) {
  const Stake& stake = stake_of(bet_amount);
  const double debited = balance - stake.stake;
  double after;
  double won_balance;
  std::int64_t after_cents;
  std::int64_t won_cents;
  if (std::fabs(debited) < kCentsExact && stake.credit_cents >= 0) {
    // round2 as money.h writes it, keeping the whole cents: both amounts
    // of the won round's sum are whole cents below 1e11, where the sum's
    // cents are those of the two added and round2 of it their quotient by
    // 100 (a sum of zero is +0 both ways).
    const double product = debited * 100.0;
    double whole = (product + money_internal::kRoundingMagic) - money_internal::kRoundingMagic;
    if (std::fabs(product - whole) == 0.5) [[unlikely]] {
      whole = money_internal::resolve_half(debited, product, whole);
    }
    after = std::copysign(whole / 100.0, debited);
    won_balance = (whole + stake.credit_cents) / 100.0;
    // Both below 1e11 in magnitude: their llround(x * 100) are these.
    after_cents = static_cast<std::int64_t>(whole);
    won_cents = static_cast<std::int64_t>(whole + stake.credit_cents);
  } else {
    after = round2(debited);
    won_balance = round2(after + stake.credit);
    after_cents = cents_of(after);
    won_cents = cents_of(won_balance);
  }
  const double lost_bet = level == 1 ? level_two_bet_ : stake.doubled;
  const bool lost_ok = level == 1 ? level_two_ok_ : stake.doubled_ok;
  Round round{};
  round.stake = stake.stake;
  round.lost = {plays(after, lost_bet, lost_ok) ? LiveKind::kInner : LiveKind::kEnd,
                after,
                lost_bet,
                level + 1,
                level == 1 ? level_two_stake_ : stake.doubled_stake,
                after_cents};
  if (won_balance >= mark) {
    round.won = {LiveKind::kSeries, won_balance, series_bet_, 1};
    return round;
  }
  bool won_ok = stake.street_ok;
  double won_stake = stake.stake;
  double won_bet = bet_amount;
  // The recovery keeps the stake unless the deficit is below what one more
  // won round would gain.
  if (rule_.conservative && round2(mark - won_balance) < stake.recovery_below) {
    won_bet = conservative_recovery(bet_amount, rule_.base_unit, mark, won_balance);
    // `stake` may be moved out of the cache from here on.
    if (std::bit_cast<std::uint64_t>(won_bet) != std::bit_cast<std::uint64_t>(bet_amount)) {
      const Stake& recovered = stake_of(won_bet);
      won_ok = recovered.street_ok;
      won_stake = recovered.stake;
    }
  }
  round.won = {plays(won_balance, won_bet, won_ok) ? LiveKind::kInner : LiveKind::kEnd,
               won_balance,
               won_bet,
               level,
               won_stake,
               won_cents};
  return round;
}

LiveSeriesWalker::CentsRounds::CentsRounds(const LiveMoneyRule& rule)
    : rule_(rule),
      floor_(rule.initial_balance - rule.max_loss),
      target_(rule.initial_balance + rule.goal),
      target_cents_(cents_from(target_)),
      level_two_(0) {
  level_two_ = stake_of(live_lost_round(rule, {0, 0, 1, 0}).bet_amount);
}

bool LiveSeriesWalker::CentsRounds::fits(double mark) const {
  // Below 1e10 every balance, stake and credit that a round from a state
  // meets is far below 1e11 (LiveRounds::round's whole cents). A debit of
  // whole cents is 0 only from a balance equal to the stake, +0 then: its
  // sign is that of its cents.
  constexpr double kLargest = 1e10;
  return rule_.conservative && std::fabs(mark) < kLargest && round2(mark) == mark &&
         std::fabs(floor_) < kLargest && std::fabs(target_) < kLargest;
}

std::int64_t LiveSeriesWalker::CentsRounds::cents_from(double amount) {
  constexpr double kLargest = 1e12;
  if (!(amount < kLargest)) return std::numeric_limits<std::int64_t>::max();
  if (!(amount > -kLargest)) return std::numeric_limits<std::int64_t>::min();
  auto cents = static_cast<std::int64_t>(std::floor(amount * 100)) - 2;
  while (static_cast<double>(cents) / 100.0 < amount) ++cents;
  return cents;
}

std::uint32_t LiveSeriesWalker::CentsRounds::stake_of(double bet_amount) {
  const auto bits = std::bit_cast<std::uint64_t>(bet_amount);
  const auto found = places_.find(bits);
  if (found != places_.end()) return found->second;
  // As LiveRounds::fill; a stake too large to play gets no cents.
  constexpr double kLargest = 1e12;
  const double staked = live_staked(bet_amount, 0);
  Stake stake{};
  stake.bet_amount = bet_amount;
  stake.stake = round2(staked);
  const double credit = round2((12 * staked) / 10);
  const double recovery_below = round2((2 * bet_amount) / 10);
  const bool street_ok = round2(bet_amount / 10) <= rule_.max_street;
  stake.plays_from = std::numeric_limits<std::int64_t>::max();
  if (std::fabs(stake.stake) < kLargest && std::fabs(credit) < kLargest &&
      std::fabs(recovery_below) < kLargest) {
    stake.stake_cents = std::llround(stake.stake * 100);
    stake.credit_cents = std::llround(credit * 100);
    stake.recovery_below = std::llround(recovery_below * 100);
    if (street_ok) stake.plays_from = cents_from(floor_ + bet_amount);
  }
  const auto place = static_cast<std::uint32_t>(stakes_.size());
  stakes_.push_back(stake);
  places_.emplace(bits, place);
  if (stake.plays_from != std::numeric_limits<std::int64_t>::max()) {
    const std::int64_t quantum =
        std::gcd(quantum_, std::gcd(stake.stake_cents, stake.credit_cents));
    if (quantum != quantum_) {
      quantum_ = quantum;
      ++quantum_changes_;
      for (Stake& known : stakes_) {
        known.lost_quanta = known.stake_cents / quantum_;
        known.won_quanta = known.credit_cents / quantum_;
      }
    } else {
      stakes_.back().lost_quanta = stake.stake_cents / quantum_;
      stakes_.back().won_quanta = stake.credit_cents / quantum_;
    }
  }
  return place;
}

void LiveSeriesWalker::QuantaSums::clear() {
  for (const std::size_t key : used_) slots_[key] = 0;
  used_.clear();
}

std::uint32_t LiveSeriesWalker::CentsRounds::add_doubled(std::uint32_t stake) {
  const std::uint32_t doubled = stake_of(round2(2 * stakes_[stake].bet_amount));
  stakes_[stake].doubled = doubled;
  return doubled;
}

std::uint32_t LiveSeriesWalker::CentsRounds::add_recovered(std::uint32_t stake, std::size_t deficit,
                                                           double mark, double balance) {
  // Below recovery_below the recovery depends on the deficit alone.
  const std::uint32_t recovered =
      stake_of(conservative_recovery(stakes_[stake].bet_amount, rule_.base_unit, mark, balance));
  if (deficit >= recovered_.size()) {
    recovered_.resize(std::max(deficit + 1, 2 * recovered_.size()), kUnknown);
  }
  recovered_[deficit] = recovered;
  return recovered;
}

namespace {

template <class State>
bool before(const State& a, double balance, double bet_amount) {
  return a.balance < balance || (a.balance == balance && a.bet_amount < bet_amount);
}

template <class State>
bool same(const State& a, double balance, double bet_amount) {
  return a.balance == balance && a.bet_amount == bet_amount;
}

}  // namespace

// One call of solve: the series' sums, the states of the level walked and
// of the next, each state's round passed on to where its chances lead.
// Its functions are forced inline: they are the loop of the walk, split
// for reading only.
struct LiveSeriesWalker::Walk {
  LiveSeriesWalker& walker;
  LiveSeries& result;
  std::vector<LiveState>* visited;
  double mark;
  bool first;
  std::uint64_t budget;
  // Without the "Conservative" recovery every state of a level has the
  // level's stake, so both rounds lead to higher balances from higher
  // balances: two lists in order, merged, take the place of the queue.
  bool in_order = !walker.rounds_.rule().conservative;
  Queue* level_states = &walker.queues_[0];
  Queue* next_states = &walker.queues_[1];
  std::vector<Weighed>* level_list = &walker.lists_[0];
  std::vector<Weighed>* next_list = &walker.lists_[1];
  // A "Conservative" series walked in cents (CentsRounds), its states in
  // the buckets of their balances' quanta from `base`, the cents of the
  // lowest: a balance of `key` quanta has base + key * quantum cents.
  bool by_cents = false;
  bool again_in_cents = false;  // the quantum changed: the walk starts again
  CentsQueue<CentsState>* level_cents = &walker.cents_queues_[0];
  CentsQueue<CentsState>* next_cents = &walker.cents_queues_[1];
  std::int64_t mark_cents = 0;
  std::int64_t base = 0;
  std::int64_t quantum = 0;
  std::int64_t mark_key = 0;
  std::uint64_t quantum_changes = 0;

  // Where the merge of the level's list and the states that won rounds
  // reached stands, in order.
  struct Merge {
    const Weighed* level_data;
    std::size_t level_size;
    std::size_t from_level = 0;
    std::size_t from_won = 0;
  };

  // An end's chance added to its outcome's and its balance to the sum.
  [[gnu::always_inline]] void count_end(double balance, double stake, double chance) {
    switch (walker.rounds_.outcome_at_stake(balance, stake)) {
      case LiveOutcome::kWon:
        result.won += chance;
        break;
      case LiveOutcome::kLost:
        result.lost += chance;
        break;
      case LiveOutcome::kTied:
        result.tied += chance;
        break;
      case LiveOutcome::kTableLimit:
        result.table_limit += chance;
        break;
    }
    result.balance += chance * balance;
  }

  // `stake`: round2(live_staked(bet_amount, 0)) of the end's stake.
  [[gnu::always_inline]] void end(double balance, double stake, double chance) {
    count_end(balance, stake, chance);
    if (walker.keep_ends_) walker.end_sums_.add(result.ends, balance, chance);
  }

  // Starts the walk in cents where the series fits it; false where not.
  bool begin_in_cents(double first_bet) {
    CentsRounds& rounds = walker.cents_rounds_;
    if (in_order || !walker.in_cents_ || !rounds.fits(mark)) return false;
    const LiveMoneyRule& rule = walker.rounds_.rule();
    // Every state of the series lies from a stake above the loss floor up
    // to the mark.
    const std::int64_t low = cents_of(rule.initial_balance - rule.max_loss) - 2;
    const std::uint32_t first_stake = rounds.stake_of(first_bet);
    mark_cents = cents_of(mark);
    quantum = rounds.quantum();
    quantum_changes = rounds.quantum_changes();
    mark_key = (mark_cents - low + quantum - 1) / quantum;
    base = mark_cents - mark_key * quantum;
    if (!level_cents->reset(0, mark_key) || !next_cents->reset(0, mark_key)) return false;
    walker.end_quanta_.clear();
    walker.exit_quanta_.clear();
    level_cents->push(mark_key, {first_stake, 1.0});
    return true;
  }

  void begin(double first_bet) {
    by_cents = begin_in_cents(first_bet);
    if (by_cents) return;
    level_states->clear();
    next_states->clear();
    level_list->clear();
    next_list->clear();
    if (in_order) {
      level_list->push_back({mark, first_bet, 1.0});
    } else {
      level_states->push({mark, first_bet, 1.0}, cents_of(mark));
    }
  }

  bool level_empty() const {
    if (by_cents) return level_cents->empty();
    return in_order ? level_list->empty() : level_states->empty();
  }

  void next_level() {
    std::swap(level_states, next_states);
    std::swap(level_list, next_list);
    std::swap(level_cents, next_cents);
  }

  // The level's states of the next balance, in `group`; false when none is
  // left.
  [[gnu::always_inline]] bool take_group(Merge& merge, Weighed (&pair)[2], Weighed*& group,
                                         std::size_t& group_size) {
    if (in_order) {
      const std::size_t won_size = walker.won_.size();
      const bool in_level = merge.from_level < merge.level_size;
      const bool in_won = merge.from_won < won_size;
      if (!in_level && !in_won) return false;
      const Weighed* const level_data = merge.level_data;
      const Weighed* const won_data = walker.won_.data();
      const double least = !in_won     ? level_data[merge.from_level].balance
                           : !in_level ? won_data[merge.from_won].balance
                                       : std::min(level_data[merge.from_level].balance,
                                                  won_data[merge.from_won].balance);
      // Each list rises strictly (append_in_order): a balance is in each
      // at most once.
      group_size = 0;
      if (in_level && level_data[merge.from_level].balance == least) {
        pair[group_size++] = level_data[merge.from_level++];
      }
      if (in_won && won_data[merge.from_won].balance == least) {
        pair[group_size++] = won_data[merge.from_won++];
      }
      group = pair;
    } else {
      if (level_states->empty()) return false;
      level_states->take_least(walker.balance_);
      group = walker.balance_.data();
      group_size = walker.balance_.size();
    }
    return true;
  }

  // The round played from one state at `level` with its chance `mass`;
  // false once the budget is spent.
  [[gnu::always_inline]] bool play(double balance, double bet_amount, double mass,
                                   std::uint32_t level) {
    if (++result.states > budget) {
      result.over = true;
      return false;
    }
    if (visited != nullptr) visited->push_back({balance, bet_amount, level});
    const LiveRounds::Round round = walker.rounds_.round(balance, mark, level, bet_amount);
    result.rounds += mass;
    result.staked += mass * round.stake;
    if (round.stake > result.largest_stake) {
      result.largest_stake = round.stake;
      result.largest_level = level;
    }
    const double won_chance = mass * kWinChance;
    switch (round.won.kind) {
      case LiveKind::kSeries:
        if (!first && round.won.balance == mark) {
          result.again += won_chance;
        } else {
          walker.exit_sums_.add(result.exits, round.won.balance, won_chance);
        }
        break;
      case LiveKind::kEnd:
        end(round.won.balance, round.won.stake, won_chance);
        break;
      case LiveKind::kInner:
        if (in_order) {
          append_in_order(walker.won_, {round.won.balance, round.won.bet_amount, won_chance});
        } else {
          level_states->push({round.won.balance, round.won.bet_amount, won_chance},
                             round.won.cents);
        }
        break;
    }
    const double lost_chance = mass * kLossChance;
    if (round.lost.kind != LiveKind::kInner) {
      end(round.lost.balance, round.lost.stake, lost_chance);
    } else if (in_order) {
      append_in_order(*next_list, {round.lost.balance, round.lost.bet_amount, lost_chance});
    } else {
      next_states->push({round.lost.balance, round.lost.bet_amount, lost_chance}, round.lost.cents);
    }
    return true;
  }

  // An end of a series walked in cents, at `key`.
  [[gnu::always_inline]] void end_in_cents(std::int64_t key, double stake, double chance) {
    const double balance = balance_of(base + key * quantum);
    count_end(balance, stake, chance);
    if (walker.keep_ends_) {
      if (key < 0) throw std::logic_error("live odds: an end below its series' range");
      walker.end_quanta_.add(result.ends, static_cast<std::size_t>(key), balance, chance);
    }
  }

  // The round from one state of a series walked in cents, at `key`:
  // LiveRounds::round and play in one, on the same amounts; false once the
  // budget is spent or where the walk starts again.
  [[gnu::always_inline]] bool play_in_cents(std::int64_t key, std::uint32_t stake, double mass,
                                            std::uint32_t level) {
    if (++result.states > budget) {
      result.over = true;
      return false;
    }
    CentsRounds& rounds = walker.cents_rounds_;
    // Either may add to the table of stakes, which holds its places.
    const std::uint32_t lost_stake = rounds.lost_stake(stake, level);
    const std::int64_t cents = base + key * quantum;
    const std::int64_t after = cents - rounds[stake].stake_cents;
    const std::int64_t won = after + rounds[stake].credit_cents;
    // The recovery keeps the stake unless the deficit is below what one
    // more won round would gain.
    std::uint32_t won_stake = stake;
    if (won < mark_cents && mark_cents - won < rounds[stake].recovery_below) {
      won_stake = rounds.recovered_stake(stake, mark_cents - won, mark, balance_of(won));
    }
    // A stake met here that changes the quantum: the buckets so far do not
    // hold its balances.
    if (rounds.quantum_changes() != quantum_changes) [[unlikely]] {
      again_in_cents = true;
      return false;
    }
    const CentsRounds::Stake& played = rounds[stake];
    if (visited != nullptr) visited->push_back({balance_of(cents), played.bet_amount, level});
    result.rounds += mass;
    result.staked += mass * played.stake;
    if (played.stake > result.largest_stake) {
      result.largest_stake = played.stake;
      result.largest_level = level;
    }
    const std::int64_t after_key = key - played.lost_quanta;
    const std::int64_t won_key = after_key + played.won_quanta;
    const double won_chance = mass * kWinChance;
    if (won >= mark_cents) {
      if (!first && won == mark_cents) {
        result.again += won_chance;
      } else {
        walker.exit_quanta_.add(result.exits, static_cast<std::size_t>(won_key - mark_key),
                                balance_of(won), won_chance);
      }
    } else {
      const CentsRounds::Stake& next = rounds[won_stake];
      if (won >= next.plays_from && won < rounds.target_cents()) {
        level_cents->push(won_key, {won_stake, won_chance});
      } else {
        end_in_cents(won_key, next.stake, won_chance);
      }
    }
    const double lost_chance = mass * kLossChance;
    const CentsRounds::Stake& lost = rounds[lost_stake];
    if (after >= lost.plays_from && after < rounds.target_cents()) {
      next_cents->push(after_key, {lost_stake, lost_chance});
    } else {
      end_in_cents(after_key, lost.stake, lost_chance);
    }
    return true;
  }

  // The balance of `cents`, as LiveRounds::round gives it.
  static double balance_of(std::int64_t cents) { return static_cast<double>(cents) / 100.0; }

  // Every state of `level` of a series walked in cents, by rising balance;
  // false once the budget is spent or where the walk starts again.
  [[gnu::always_inline]] bool walk_level_in_cents(std::uint32_t level) {
    next_cents->clear();
    std::vector<CentsState>& group = walker.cents_balance_;
    const CentsRounds& rounds = walker.cents_rounds_;
    while (!level_cents->empty()) {
      const std::int64_t key = level_cents->take_least(group);
      // By rising stake, as sort_by_stake.
      for (std::size_t i = 1; i < group.size(); ++i) {
        for (std::size_t j = i;
             j > 0 && rounds[group[j].stake].bet_amount < rounds[group[j - 1].stake].bet_amount;
             --j) {
          std::swap(group[j], group[j - 1]);
        }
      }
      for (std::size_t i = 0; i < group.size();) {
        const std::uint32_t stake = group[i].stake;
        double mass = 0;
        for (; i < group.size() && group[i].stake == stake; ++i) mass += group[i].mass;
        if (!play_in_cents(key, stake, mass, level)) return false;
      }
    }
    return true;
  }

  // Every state of `level`, by rising balance; false once the budget is
  // spent.
  [[gnu::always_inline]] bool walk_level(std::uint32_t level) {
    if (by_cents) return walk_level_in_cents(level);
    next_states->clear();
    next_list->clear();
    walker.won_.clear();
    // The level's list is not changed while the level is walked; the
    // sizes and data of the lists are read once where they cannot change.
    Merge merge{level_list->data(), level_list->size()};
    Weighed pair[2]{};  // the states of one balance in order
    Weighed* group = pair;
    std::size_t group_size = 0;
    while (take_group(merge, pair, group, group_size)) {
      sort_by_stake(group, group_size);
      for (std::size_t i = 0; i < group_size;) {
        const double balance = group[i].balance;
        const double bet_amount = group[i].bet_amount;
        double mass = 0;
        for (; i < group_size && same(group[i], balance, bet_amount); ++i) {
          mass += group[i].mass;
        }
        if (!play(balance, bet_amount, mass, level)) return false;
      }
    }
    return true;
  }

  // By rising stake, so that the chances of one state are summed in a
  // fixed order.
  [[gnu::always_inline]] static void sort_by_stake(Weighed* group, std::size_t group_size) {
    for (std::size_t i = 1; i < group_size; ++i) {
      for (std::size_t j = i;
           j > 0 && before(group[j], group[j - 1].balance, group[j - 1].bet_amount); --j) {
        std::swap(group[j], group[j - 1]);
      }
    }
  }
};

void LiveSeriesWalker::start_series(double mark, bool first, LiveSeries& result) {
  result = LiveSeries{};
  result.mark = mark;
  result.first = first;
  // As many as the series before had: one allocation where the next
  // series is much like the last.
  result.exits.reserve(exits_before_);
  // Without the recovery a level's ends come in order, and few amounts
  // come again: sorted once at the end instead of looked up in a table.
  end_sums_.clear(rounds_.rule().conservative);
  exit_sums_.clear(rounds_.rule().conservative);
}

void LiveSeriesWalker::solve(double mark, bool first, std::uint64_t budget, LiveSeries& result,
                             std::vector<LiveState>* visited, const FoundSeries& found) {
  const std::size_t visited_before = visited != nullptr ? visited->size() : 0;
  // The same walk again from its start, the later series that `found` was
  // given given again (it takes each once).
  while (!walk_series(mark, first, budget, result, visited, found)) {
    if (visited != nullptr) visited->resize(visited_before);
  }
}

bool LiveSeriesWalker::walk_series(double mark, bool first, std::uint64_t budget,
                                   LiveSeries& result, std::vector<LiveState>* visited,
                                   const FoundSeries& found) {
  start_series(mark, first, result);
  Walk walk{*this, result, visited, mark, first, budget};
  const double first_bet =
      first ? live_money_start(rounds_.rule()).bet_amount : rounds_.series_bet();
  if (!rounds_.plays(mark, first_bet)) {
    walk.end(mark, round2(live_staked(first_bet, 0)), 1.0);
    return true;
  }
  walk.begin(first_bet);
  std::size_t published = 0;  // exits passed to `found`
  for (std::uint32_t level = 1; level <= levels_ && !walk.level_empty(); ++level) {
    if (!walk.walk_level(level)) return !walk.again_in_cents;
    walk.next_level();
    // Only the first levels' exits are passed on at once: they are most of
    // the series found early, and each call takes the lock that the other
    // threads take their work under. The task passes on the rest when the
    // series is done.
    if (found && level <= kPublishedLevels && result.exits.size() > published) {
      found(std::span(result.exits).subspan(published));
      published = result.exits.size();
    }
  }
  exits_before_ = result.exits.size();
  end_sums_.sort(result.ends);
  exit_sums_.sort(result.exits);
  return true;
}

void LiveSeriesWalker::scout(double mark, bool first, std::uint32_t levels, std::uint64_t budget,
                             LiveSeries& result) {
  const bool keep = keep_ends_;
  keep_ends_ = false;
  levels_ = levels;
  solve(mark, first, budget, result);
  levels_ = std::numeric_limits<std::uint32_t>::max();
  keep_ends_ = keep;
}

namespace {

// The most that the series solved and waiting for their chance of
// starting may hold before the tasks wait for the lowest start.
constexpr std::size_t kReadyBytes = std::size_t{16} << 20;

// (mark, later) of a series: the run's own start first among equals.
using SeriesKey = std::pair<double, int>;

constexpr SeriesKey kAfterEvery{HUGE_VAL, 2};

// The work of explore_live_chain, shared by the tasks that take it up.
//
// The series found before the work (`scouted`, by rising start) are taken
// up in that order without the lock, one at a time, and handed over in a
// slot of their own; only the series that the later levels of a walk find
// go through the lock (`pending`, `taken`, `ready`). A task waits on no
// lock that another may hold while the system has set it aside, but for
// those: what it waits for is work, or room (see take_lowest).
// A count of the changes of the work, which tasks with nothing to take up
// wait on. Not std::atomic's wait: where the system offers no futex (the
// Windows runtime of the cross build) that one can miss a wake-up and leave
// every task waiting for ever. A change told while nobody waits costs no
// lock: the count and the waiters are both sequentially consistent, so
// either the teller sees the waiter, or the waiter sees the change.
class Changes {
 public:
  std::uint32_t seen() const { return count_.load(); }

  // Returns once the count is no longer `seen`.
  void wait(std::uint32_t seen) {
    waiting_.fetch_add(1);
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [&] { return count_.load() != seen; });
    }
    waiting_.fetch_sub(1);
  }

  void tell() {
    count_.fetch_add(1);
    if (waiting_.load() == 0) return;
    { const std::lock_guard lock(mutex_); }  // a waiter between its test and its wait
    changed_.notify_all();
  }

 private:
  std::atomic<std::uint32_t> count_{0};
  std::atomic<std::uint32_t> waiting_{0};
  std::mutex mutex_;
  std::condition_variable changed_;
};

struct Exploration {
  std::mutex mutex;
  // Before the work, every series found; then, under the lock, those found
  // since.
  std::set<SeriesKey> pending;
  // (mark, 0, later) of every series found before the work: read without
  // the lock from then on.
  LiveStateIndex found;
  std::vector<SeriesKey> scouted;    // the series found before the work, by rising start
  std::atomic<std::size_t> next{0};  // the next of `scouted` to take up
  // Under the lock: (mark, 0, later) of the series found since.
  LiveStateIndex found_later;
  std::set<SeriesKey> taken;                  // of `pending`, being solved
  std::atomic<std::size_t> pending_count{0};  // pending.size(), read without the lock
  // pending.size() + taken.size() + ready.size(), during the work: whether
  // the series passed on must be looked at under the lock.
  std::atomic<std::size_t> later_open{0};
  std::atomic<std::size_t> busy{0};  // series being solved, or a task about to take one
  std::atomic<bool> stop{false};     // refused, or a task failed
  std::atomic<bool> refused{false};
  std::atomic<std::uint64_t> states{0};  // of the series solved
  std::atomic<std::size_t> solved_count{0};
  std::uint64_t reported = 0;  // on the calling thread
  // Told whenever a series is found, the last busy task is done, room is
  // made, or the work stops.
  Changes changes;
  std::vector<LiveSeries> solved;  // under the lock, filled as each task ends, unless passed on
  std::vector<std::unique_ptr<LiveSeriesWalker>> spare;  // under the lock

  // Where the series are passed on as soon as their chance is known, else
  // null: every series is kept in `solved`.
  LiveChainSums* sums = nullptr;
  // Of `scouted`, each solved series once it is solved, owned until passed
  // on (then `passed_on()`) or kept.
  std::vector<std::atomic<LiveSeries*>> slots;
  std::atomic<std::size_t> solved_below{0};  // of `scouted`, every one below is solved
  // Of `scouted`, those below were given to a second task that solves them
  // too (help_lowest).
  std::atomic<std::size_t> helped{0};
  // Of `scouted`, when each was taken up, in nanoseconds from `begun`.
  std::vector<std::atomic<std::int64_t>> taken_at;
  std::chrono::steady_clock::time_point begun = std::chrono::steady_clock::now();
  // The time the series solved took, in nanoseconds, and how many.
  std::atomic<std::int64_t> solving_ns{0};
  std::atomic<std::int64_t> solves{0};
  // Under the lock: the series of `pending` solved, their chance not known
  // yet.
  std::map<SeriesKey, LiveSeries> ready;
  std::atomic<std::size_t> ready_bytes{0};  // the ends and exits of the series not passed on
  std::atomic<bool> passing{false};         // a task passes series on
  std::atomic<std::uint64_t> told{0};       // series solved and handed over, counted
  std::atomic<std::size_t> passed{0};       // of `scouted`, passed on (by the passing task)

  Exploration() = default;
  Exploration(const Exploration&) = delete;
  Exploration& operator=(const Exploration&) = delete;
  ~Exploration() {
    for (auto& slot : slots) {
      if (slot.load() != passed_on()) delete slot.load();
    }
  }

  // Before the work: the series found so far are taken up from `scouted`.
  void freeze() {
    scouted.assign(pending.begin(), pending.end());
    pending.clear();
    slots = std::vector<std::atomic<LiveSeries*>>(scouted.size());
    taken_at = std::vector<std::atomic<std::int64_t>>(scouted.size());
    count_open();
  }

  std::int64_t now() const {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() -
                                                                begun)
        .count();
  }

  // Under the lock (or before the work).
  void count_open() { later_open.store(pending.size() + taken.size() + ready.size()); }

  void wake() { changes.tell(); }

  // Before the work alone, or under the lock: a series found.
  void add(double mark) {
    if (found.insert({amount_bits(mark), 0, 1}, 0).second) pending.insert({mark, 1});
  }

  // Under the lock, during the work: a series found by a walk. Whether it
  // was new.
  bool add_later(double mark) {
    if (found.find({amount_bits(mark), 0, 1}) != LiveStateIndex::kNone) return false;
    if (!found_later.insert({amount_bits(mark), 0, 1}, 0).second) return false;
    pending.insert({mark, 1});
    pending_count.store(pending.size());
    count_open();
    return true;
  }

  // Before the work alone, or under the lock: a series of `pending` solved
  // (by a task that ends, for `solved`).
  void keep(LiveSeries&& series) {
    if (sums == nullptr) {
      solved.push_back(std::move(series));
    } else {
      const SeriesKey key{series.mark, series.first ? 0 : 1};
      ready_bytes += bytes_of(series);
      ready.emplace(key, std::move(series));
      count_open();
    }
  }

  static std::size_t bytes_of(const LiveSeries& series) {
    return (series.ends.capacity() + series.exits.capacity()) * sizeof(std::pair<double, double>);
  }

  bool has_room() const { return sums == nullptr || ready_bytes.load() < kReadyBytes; }

  // Whether every series was taken up.
  bool all_taken() const { return next.load() >= scouted.size() && pending_count.load() == 0; }

  // Of `scouted`, the first not yet solved from `from` on.
  std::size_t first_unsolved(std::size_t from) {
    std::size_t below = solved_below.load();
    from = std::max(from, below);
    while (from < slots.size() && slots[from].load(std::memory_order_acquire) != nullptr) ++from;
    while (below < from && !solved_below.compare_exchange_weak(below, from)) {
    }
    return from;
  }

  // What a slot of `scouted` holds once its series is passed on: never a
  // series.
  static LiveSeries* passed_on() {
    static LiveSeries none;
    return &none;
  }

  // Under the lock: the least start of the series not yet solved, from
  // `first` (first_unsolved) of `scouted`; every series found from here on
  // starts above it (a series leads only to later ones above its own
  // start).
  SeriesKey lowest_unsolved(std::size_t first) const {
    SeriesKey lowest = first < scouted.size() ? scouted[first] : kAfterEvery;
    if (!pending.empty()) lowest = std::min(lowest, *pending.begin());
    if (!taken.empty()) lowest = std::min(lowest, *taken.begin());
    return lowest;
  }

  // Passes on every series solved below the lowest start not yet solved,
  // whose chance is then known, by rising start: one task at a time does
  // it, the others leave theirs to it and go on. The lock is taken only to
  // look at the series found during the work.
  void pass_on();

  // One pass of pass_on; whether it passed any series on.
  bool pass_on_known();
};

// Stops the other tasks when a task leaves by an exception (from a walk,
// which counts as busy, or from the progress report).
class StopOnUnwind {
 public:
  // `busy`: the series the task counts as busy.
  StopOnUnwind(Exploration& work, std::size_t busy) : work_(work), busy_(busy) {}
  ~StopOnUnwind() {
    if (!armed_) return;
    work_.stop = true;
    work_.busy -= busy_;
    work_.wake();
  }
  StopOnUnwind(const StopOnUnwind&) = delete;
  StopOnUnwind& operator=(const StopOnUnwind&) = delete;
  void disarm() { armed_ = false; }

 private:
  Exploration& work_;
  std::size_t busy_;
  bool armed_ = true;
};

// Where the count before the work holds: amounts of whole cents, and
// balances and stakes far enough below 1e11 that every debit and credit
// of a series is exact in cents.
bool counts_by_translation(const LiveMoneyRule& rule) {
  constexpr double kLargest = 1e10;
  const double floor = rule.initial_balance - rule.max_loss;
  const double target = rule.initial_balance + rule.goal;
  return round2(rule.base_unit) == rule.base_unit && std::fabs(floor) < kLargest &&
         std::fabs(target) < kLargest;
}

// The count before the work: refuses the run when the later series found
// so far (scout_series), those that start below the target, hold more than
// options.max_states states, each counted as the lowest of them.
//
// In whole cents a series is the same walk wherever it starts: a round
// moves the balance by amounts that depend on the stake alone, the
// recovery on the deficit below the mark alone, and a state plays where
// its balance lies a stake above the loss floor (and, being below the mark,
// below the target). So every state of a series, moved up by the gap
// between two marks, is a state of the higher series, and a later series
// that starts below the target has at least as many states as every lower
// one. The lowest is walked to count it, within the share of the limit
// that each of them may take, and where the limit lies near, so is the
// run's own start (whose first stake is not rounded), within what the
// later ones leave; each is kept as solved.
//
// Returns the count (the later series found times the lowest one's states,
// and the start's where walked), or nothing where it does not hold.
std::optional<std::uint64_t> count_before_work(const LiveMoneyRule& rule,
                                               const LiveOddsOptions& options, Exploration& work) {
  if (!counts_by_translation(rule)) return std::nullopt;
  const double target = rule.initial_balance + rule.goal;
  auto first = work.pending.end();
  auto lowest = work.pending.end();
  std::uint64_t later = 0;
  for (auto it = work.pending.begin(); it != work.pending.end() && it->first < target; ++it) {
    if (it->second == 0) {
      first = it;
    } else if (later++ == 0) {
      lowest = it;
    }
  }
  if (later < 2) return later;
  LiveSeriesWalker walker(rule);
  walker.keep_ends(options.final_balances);
  const auto solve = [&](auto it, bool is_first, std::uint64_t budget) {
    LiveSeries series;
    walker.solve(it->first, is_first, budget, series);
    if (series.over || series.states > budget) refuse_too_many_states(options.max_states);
    work.pending.erase(it);
    work.states += series.states;
    for (const auto& exit : series.exits) work.add(exit.first);
    const std::uint64_t states = series.states;
    work.keep(std::move(series));
    ++work.solved_count;
    return states;
  };
  // Over its share, or the `later` series together over the limit.
  const std::uint64_t count = later * solve(lowest, false, options.max_states / later);
  // The start only where the limit lies within an eighth above the count:
  // further off, walking it here, on the calling thread, would only hold
  // the work up.
  const std::uint64_t left = options.max_states - count;
  const bool near = left < count / 8 && first != work.pending.end();
  return near ? count + solve(first, true, left) : count;
}

// The most series of `scouted` passed on between two makings of room.
constexpr std::size_t kPassedAtOnce = 64;

bool Exploration::pass_on_known() {
  const std::size_t from = passed.load();
  std::size_t to = std::min(first_unsolved(from), from + kPassedAtOnce);
  std::vector<LiveSeries> later;  // of `ready`, below the lowest start not solved
  // Where no series found during the work waits, is being solved or is
  // solved, none can be found below the first of `scouted` not solved
  // (its finder would be one of those, or lie below it): the lock is not
  // needed.
  if (later_open.load() != 0) {
    std::lock_guard lock(mutex);
    // Not beyond the lowest of those not yet solved either.
    SeriesKey open = kAfterEvery;
    if (!pending.empty()) open = std::min(open, *pending.begin());
    if (!taken.empty()) open = std::min(open, *taken.begin());
    to = static_cast<std::size_t>(
        std::lower_bound(scouted.begin() + static_cast<std::ptrdiff_t>(from),
                         scouted.begin() + static_cast<std::ptrdiff_t>(to), open) -
        scouted.begin());
    const auto known = ready.lower_bound(lowest_unsolved(to));
    later.reserve(static_cast<std::size_t>(std::distance(ready.begin(), known)));
    for (auto it = ready.begin(); it != known; ++it) later.push_back(std::move(it->second));
    ready.erase(ready.begin(), known);
    count_open();
  }
  if (from == to && later.empty()) return false;
  // Both by rising start: merged into one order.
  std::size_t bytes = 0;
  auto other = later.begin();
  const auto pass = [&](const LiveSeries& series) {
    sums->add(series);
    bytes += bytes_of(series);
  };
  for (std::size_t i = from; i < to; ++i) {
    const SeriesKey key = scouted[i];
    for (; other != later.end() && SeriesKey{other->mark, other->first ? 0 : 1} < key; ++other) {
      pass(*other);
    }
    // Marked as passed on, where a second solver of the series finds it
    // taken.
    std::unique_ptr<LiveSeries> series(slots[i].exchange(passed_on()));
    pass(*series);
  }
  for (; other != later.end(); ++other) pass(*other);
  passed.store(to);
  ready_bytes -= bytes;
  wake();  // the tasks that wait for room
  return true;
}

void Exploration::pass_on() {
  if (sums == nullptr) return;
  for (;;) {
    if (passing.exchange(true)) return;  // the task passing on sees what this one told
    StopOnUnwind stop_on_throw(*this, 0);
    const std::uint64_t seen = told.load();
    while (pass_on_known()) {
    }
    stop_on_throw.disarm();
    passing.store(false);
    // A series told while this task passed on, and left to it.
    if (told.load() == seen) return;
  }
}

// How many tasks take the work up: the most threads that can help. Tasks
// beyond the threads of for_each start once the work is done, and return.
constexpr std::size_t kTasks = 64;

// The fewest states, by the count before the work, that are shared among
// the threads: some milliseconds of work on one. A "Conservative" chain
// holds few series of many states each (95 thousand in each at a balance
// of 10,000, 1,500 in 152 series at 300), so fewer states share well:
// 232 thousand of them take no longer on all cores than on one.
constexpr std::uint64_t kStatesToShare = 400'000;
constexpr std::uint64_t kConservativeStatesToShare = 100'000;

// The scouting ahead of the work (scout_series): the most series it finds,
// and the most states it walks in each.
constexpr std::size_t kScoutedSeries = 1 << 20;
constexpr std::uint64_t kScoutStates = 256;

// Finds series ahead of the work, from the first levels of every series
// found, so that the tasks have series to take up from the start: with
// "Agressive" stakes a series mostly leads to the next mark up only, found
// at its first level, and each series would wait for the one below to be
// taken up and walked that far. The first levels lead only to states that
// the run reaches, so every series found is one of the chain's own.
// The scouting walks no more states than `max_states` allows in all, so
// that a goal never reached, whose marks rise without end, costs no more
// than the limit before the count refuses it.
void scout_series(const LiveMoneyRule& rule, std::uint64_t max_states, Exploration& work) {
  LiveSeriesWalker scout(rule);
  std::vector<std::pair<double, int>> waiting(work.pending.begin(), work.pending.end());
  LiveSeries series;
  const std::uint64_t most = std::min<std::uint64_t>(kScoutedSeries, max_states / kScoutStates) + 2;
  for (std::size_t next = 0; next < waiting.size() && waiting.size() < most; ++next) {
    const auto [mark, later] = waiting[next];
    scout.scout(mark, later == 0, kPublishedLevels, kScoutStates, series);
    for (const auto& exit : series.exits) {
      if (work.found.insert({amount_bits(exit.first), 0, 1}, 0).second) {
        work.pending.insert({exit.first, 1});
        waiting.push_back({exit.first, 1});
      }
    }
  }
}

}  // namespace

namespace {

// The order of balances as an order of unsigned words. Balances are whole
// cents, told apart by their number of cents below 1e13 (where a double
// holds every cent and the product with 100 is off by far less than half a
// cent); the queue then has few bits to sort on. Beyond, the bits of the
// double itself: a positive one's with the sign bit set, a negative one's
// all flipped; both ranges lie outside that of the cents.
std::uint64_t order_key(double x) {
  constexpr std::uint64_t kCentsZero = std::uint64_t{1} << 62;
  if (std::fabs(x) < 1e13) {
    return kCentsZero + static_cast<std::uint64_t>(std::llround(x * 100));
  }
  const std::uint64_t bits = amount_bits(x);
  return (bits >> 63) != 0 ? ~bits : bits | (std::uint64_t{1} << 63);
}

}  // namespace

void LiveSeriesWalker::AmountSums::clear(bool by_table) {
  by_table_ = by_table;
  used_ = 0;
  if (++stamp_ == 0) {
    std::fill(slots_.begin(), slots_.end(), Slot{});
    stamp_ = 1;
  }
}

void LiveSeriesWalker::AmountSums::add(std::vector<std::pair<double, double>>& amounts,
                                       double amount, double chance) {
  if (!amounts.empty() && amounts.back().first == amount) {
    amounts.back().second += chance;
    return;
  }
  if (!by_table_) {
    amounts.push_back({amount, chance});
    return;
  }
  if (2 * (used_ + 1) > slots_.size()) {
    slots_.assign(std::max<std::size_t>(256, 2 * slots_.size()), Slot{});
    stamp_ = 1;
    used_ = 0;
    for (std::size_t i = 0; i < amounts.size(); ++i) {
      slot_of(amount_bits(amounts[i].first)) = {amount_bits(amounts[i].first),
                                                static_cast<std::uint32_t>(i), stamp_};
      ++used_;
    }
  }
  const std::uint64_t bits = amount_bits(amount);
  Slot& slot = slot_of(bits);
  if (slot.stamp == stamp_) {
    amounts[slot.index].second += chance;
    return;
  }
  slot = {bits, static_cast<std::uint32_t>(amounts.size()), stamp_};
  ++used_;
  amounts.push_back({amount, chance});
}

LiveSeriesWalker::AmountSums::Slot& LiveSeriesWalker::AmountSums::slot_of(std::uint64_t bits) {
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t at = splitmix64_mix(bits) & mask;; at = (at + 1) & mask) {
    Slot& slot = slots_[at];
    if (slot.stamp != stamp_ || slot.bits == bits) return slot;
  }
}

void LiveSeriesWalker::AmountSums::sort(std::vector<std::pair<double, double>>& amounts) const {
  if (amounts.empty()) return;
  std::sort(amounts.begin(), amounts.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  if (by_table_) return;
  std::size_t kept = 0;
  for (std::size_t i = 1; i < amounts.size(); ++i) {
    if (amounts[i].first == amounts[kept].first) {
      amounts[kept].second += amounts[i].second;
    } else {
      amounts[++kept] = amounts[i];
    }
  }
  amounts.resize(kept + 1);
}

void LiveSeriesWalker::append_in_order(std::vector<Weighed>& states, const Weighed& state) {
  if (!states.empty()) {
    const Weighed& last = states.back();
    if (last.balance == state.balance && last.bet_amount == state.bet_amount) {
      states.back().mass += state.mass;
      return;
    }
    if (!(last.balance < state.balance)) {
      throw std::logic_error("live odds: the states of a level came out of order");
    }
  }
  states.push_back(state);
}

void LiveSeriesWalker::Queue::clear() {
  // Every bucket is empty when the size is 0.
  if (size_ != 0) {
    for (auto& bucket : buckets_) bucket.clear();
  }
  last_ = 0;
  size_ = 0;
}

void LiveSeriesWalker::Queue::push(const Weighed& state, std::int64_t cents) {
  // order_key of the balance, from its cents where known.
  constexpr std::uint64_t kCentsZero = std::uint64_t{1} << 62;
  const std::uint64_t key =
      cents != kNoCents ? kCentsZero + static_cast<std::uint64_t>(cents) : order_key(state.balance);
  buckets_[bucket(key)].push_back({key, state});
  ++size_;
}

void LiveSeriesWalker::Queue::take_least(std::vector<Weighed>& out) {
  if (buckets_[0].empty()) {
    std::size_t from = 1;
    while (buckets_[from].empty()) ++from;
    std::uint64_t least = buckets_[from].front().key;
    for (const Item& item : buckets_[from]) least = std::min(least, item.key);
    last_ = least;
    // Every key of the bucket shares its higher bits with the new least
    // one, so each goes to a lower bucket.
    for (const Item& item : buckets_[from]) buckets_[bucket(item.key)].push_back(item);
    buckets_[from].clear();
  }
  out.clear();
  for (const Item& item : buckets_[0]) out.push_back(item.state);
  size_ -= buckets_[0].size();
  buckets_[0].clear();
}

namespace {

// A series that a task has taken up: of work.scouted (at `slot`) or of
// work.pending (kLater).
struct Claim {
  SeriesKey key;
  std::size_t slot;
};
constexpr std::size_t kLater = std::numeric_limits<std::size_t>::max();

// The longest a task sleeps before it looks at the work again, in
// nanoseconds, where the lowest series is not due yet (help_lowest).
constexpr std::int64_t kLongestWait = 1'000'000;

void release_busy(Exploration& work) {
  if (work.busy.fetch_sub(1) == 1) work.wake();  // the tasks that wait for the last one
}

// Under the lock, where the series solved and waiting hold kReadyBytes:
// only the lowest series not yet solved, which the others wait for, may be
// taken up.
std::optional<Claim> take_lowest(Exploration& work) {
  const std::size_t first = work.first_unsolved(work.passed.load());
  const SeriesKey lowest = work.lowest_unsolved(first);
  if (!work.pending.empty() && *work.pending.begin() == lowest) {
    work.pending.erase(work.pending.begin());
    work.pending_count.store(work.pending.size());
    work.taken.insert(lowest);
    work.count_open();
    return Claim{lowest, kLater};
  }
  std::size_t expected = first;
  if (first < work.scouted.size() && work.scouted[first] == lowest &&
      work.next.compare_exchange_strong(expected, first + 1)) {
    work.taken_at[first].store(work.now(), std::memory_order_relaxed);
    return Claim{lowest, first};
  }
  return std::nullopt;
}

// The most series found during the work that a task takes up at once.
constexpr std::size_t kLaterAtOnce = 16;

// Takes up the lowest series waiting, counted as busy: the next of
// work.scouted without the lock, unless one found during the work lies
// below it.
std::optional<Claim> take_series(Exploration& work, std::vector<SeriesKey>& later) {
  work.busy.fetch_add(1);
  later.clear();
  if (!work.has_room()) {
    std::lock_guard lock(work.mutex);
    const std::optional<Claim> claim = take_lowest(work);
    if (claim && claim->slot == kLater) later.push_back(claim->key);
    if (claim) return claim;
  } else {
    if (work.pending_count.load() > 0) {
      std::lock_guard lock(work.mutex);
      const std::size_t next = work.next.load();
      if (!work.pending.empty() &&
          (next >= work.scouted.size() || *work.pending.begin() < work.scouted[next])) {
        // Several at once where many wait (most play no round: those at or
        // above the target), so that the lock is taken once for them.
        const std::size_t batch =
            std::clamp<std::size_t>(work.pending.size() / kTasks, 1, kLaterAtOnce);
        while (later.size() < batch && !work.pending.empty()) {
          later.push_back(*work.pending.begin());
          work.pending.erase(work.pending.begin());
          if (work.sums != nullptr) work.taken.insert(later.back());
        }
        work.pending_count.store(work.pending.size());
        work.count_open();
        work.busy += later.size() - 1;
        return Claim{later.front(), kLater};
      }
    }
    if (work.next.load() < work.scouted.size()) {
      const std::size_t at = work.next.fetch_add(1);
      if (at < work.scouted.size()) {
        work.taken_at[at].store(work.now(), std::memory_order_relaxed);
        return Claim{work.scouted[at], at};
      }
    }
  }
  release_busy(work);
  return std::nullopt;
}

// Where no series may be taken up: the lowest series of work.scouted not
// yet solved, taken up a second time, where it was taken up and not handed
// over in twice the time a series takes (its task set aside by the
// system, most likely, while the others wait for it); else, in `wait`, how
// long until then. Each series is given a second solver once at most; the
// two solve the same, and the first to hand it over counts.
std::optional<Claim> help_lowest(Exploration& work, std::int64_t& wait) {
  constexpr std::int64_t kLeeway = 20'000;  // ns
  wait = 0;
  const std::size_t lowest = work.first_unsolved(0);
  if (lowest >= work.scouted.size() || lowest >= work.next.load()) return std::nullopt;
  const std::int64_t solves = work.solves.load();
  const std::int64_t due = work.taken_at[lowest].load(std::memory_order_relaxed) + kLeeway +
                           (solves == 0 ? 0 : 2 * work.solving_ns.load() / solves);
  const std::int64_t now = work.now();
  if (now < due) {
    wait = due - now;
    return std::nullopt;
  }
  std::size_t helped = work.helped.load();
  do {
    if (helped > lowest) return std::nullopt;
  } while (!work.helped.compare_exchange_weak(helped, lowest + 1));
  work.busy.fetch_add(1);
  return Claim{work.scouted[lowest], lowest};
}

// Tells `progress` how far the work has come.
void report_progress(Exploration& work, const LiveOddsProgressFn& progress) {
  const std::uint64_t states = work.states.load();
  work.reported = states;
  const std::uint64_t solved = work.solved_count.load();
  const std::size_t waiting = work.scouted.size() -
                              std::min(work.next.load(), work.scouted.size()) +
                              work.pending_count.load();
  StopOnUnwind stop_on_throw(work, 0);
  progress({states, solved, solved + work.busy.load() + waiting});
  stop_on_throw.disarm();
}

// The marks of later series that one task has found: most exits of a
// series were found before the work or by the series before it, and are
// told apart here without the lock.
struct FreshMarks {
  LiveStateIndex passed;  // the marks this task has passed on
  std::vector<double> fresh;

  void keep(const Exploration& work, std::span<const std::pair<double, double>> exits) {
    for (const auto& exit : exits) {
      const LiveKey key{amount_bits(exit.first), 0, 1};
      if (work.found.find(key) != LiveStateIndex::kNone) continue;
      if (passed.insert(key, 0).second) fresh.push_back(exit.first);
    }
  }
  // Passes the marks kept since `from` on, under the lock where there are
  // any, and forgets them.
  void pass_on(Exploration& work, std::size_t from = 0) {
    if (fresh.size() == from) return;
    bool added = false;
    {
      std::lock_guard lock(work.mutex);
      for (std::size_t i = from; i < fresh.size(); ++i) added |= work.add_later(fresh[i]);
    }
    fresh.resize(from);
    if (added) work.wake();
  }
  // Passes the marks found by the levels solved so far on at once.
  void pass_on_now(Exploration& work, std::span<const std::pair<double, double>> exits) {
    const std::size_t earlier = fresh.size();
    keep(work, exits);
    pass_on(work, earlier);
  }
};

// Hands the series of work.scouted at `slot` over, unless another solver
// of it did first.
bool hand_over(Exploration& work, std::size_t slot, std::unique_ptr<LiveSeries>& series) {
  // Counted before the series can be passed on, which takes it off.
  const std::size_t bytes = Exploration::bytes_of(*series);
  work.ready_bytes += bytes;
  LiveSeries* none = nullptr;
  if (work.slots[slot].compare_exchange_strong(none, series.get())) {
    series.release();
    return true;
  }
  work.ready_bytes -= bytes;
  return false;
}

// Solves the series of `claim`, one of work.scouted, and hands it over:
// its later series found first, so that none below the lowest series not
// yet solved is ever found after it. False where the states pass the
// limit, which refuses the chain.
bool solve_claim(const LiveOddsOptions& options, Exploration& work, LiveSeriesWalker& walker,
                 const LiveSeriesWalker::FoundSeries& found, const Claim& claim,
                 FreshMarks& marks) {
  StopOnUnwind stop_on_unwind(work, 1);
  const auto [mark, later] = claim.key;
  const std::uint64_t states_before = work.states.load();
  const std::uint64_t budget = options.max_states - std::min(options.max_states, states_before);
  auto series = std::make_unique<LiveSeries>();
  marks.fresh.clear();
  const std::int64_t begun = work.now();
  walker.solve(mark, later == 0, budget, *series, nullptr, found);
  work.solving_ns += work.now() - begun;
  ++work.solves;
  marks.keep(work, series->exits);
  // Held until passed on, or for good: without the room it grew by.
  series->exits.shrink_to_fit();
  series->ends.shrink_to_fit();
  marks.pass_on(work);
  const std::uint64_t walked = series->states;
  const bool over = series->over;
  if (!hand_over(work, claim.slot, series)) {
    // The other solver of the series handed the same over first.
    stop_on_unwind.disarm();
    release_busy(work);
    return true;
  }
  // A series handed over past the limit is never passed on: the chain is
  // refused once the tasks are done.
  const std::uint64_t states = work.states.fetch_add(walked) + walked;
  if (over || states > options.max_states) {
    work.refused = true;
    work.stop = true;
    return false;  // stop_on_unwind lets the others go
  }
  ++work.solved_count;
  ++work.told;
  stop_on_unwind.disarm();
  release_busy(work);
  // Only the lowest series of `scouted` not yet solved lets more series be
  // passed on: above it the task that solves that one passes this one on.
  if (work.first_unsolved(work.passed.load()) > claim.slot) work.pass_on();
  return true;
}

// The same for the series found during the work that a task took up
// (`later`), handed over together under the lock; `done`: the series this
// task keeps, where none is passed on.
bool solve_later(const LiveOddsOptions& options, Exploration& work, LiveSeriesWalker& walker,
                 const LiveSeriesWalker::FoundSeries& found, std::span<const SeriesKey> later,
                 FreshMarks& marks, std::vector<LiveSeries>& done) {
  StopOnUnwind stop_on_unwind(work, later.size());
  std::vector<LiveSeries> solved(later.size());
  std::uint64_t walked = 0;
  bool over = false;
  marks.fresh.clear();
  for (std::size_t i = 0; i < later.size() && !over; ++i) {
    const std::uint64_t counted = work.states.load() + walked;
    const std::uint64_t budget = options.max_states - std::min(options.max_states, counted);
    walker.solve(later[i].first, later[i].second == 0, budget, solved[i], nullptr, found);
    marks.keep(work, solved[i].exits);
    solved[i].exits.shrink_to_fit();
    solved[i].ends.shrink_to_fit();
    walked += solved[i].states;
    over = solved[i].over;
  }
  marks.pass_on(work);
  const std::uint64_t states = work.states.fetch_add(walked) + walked;
  if (over || states > options.max_states) {
    work.refused = true;
    work.stop = true;
    return false;  // stop_on_unwind lets the others go
  }
  work.solved_count += later.size();
  if (work.sums == nullptr) {
    done.insert(done.end(), std::make_move_iterator(solved.begin()),
                std::make_move_iterator(solved.end()));
  } else {
    std::lock_guard lock(work.mutex);
    for (std::size_t i = 0; i < later.size(); ++i) {
      work.taken.erase(later[i]);
      work.keep(std::move(solved[i]));  // counts the open ones
    }
  }
  ++work.told;
  stop_on_unwind.disarm();
  if (work.busy.fetch_sub(later.size()) == later.size()) work.wake();
  work.pass_on();
  return true;
}

// One task of the exploration: takes series up until none is left or the
// work stops, solves them and hands them over; `progress` is told on the
// calling thread (`caller`) alone.
void explore_task(const LiveMoneyRule& rule, const LiveOddsOptions& options, bool shared,
                  const LiveOddsProgressFn& progress, std::thread::id caller, Exploration& work) {
  std::unique_ptr<LiveSeriesWalker> walker;
  FreshMarks marks;
  const LiveSeriesWalker::FoundSeries found =
      [&](std::span<const std::pair<double, double>> exits) { marks.pass_on_now(work, exits); };
  std::vector<LiveSeries> done;  // by this task, to keep
  std::vector<SeriesKey> later;  // the series found during the work taken up
  const bool reports = progress && std::this_thread::get_id() == caller;
  for (;;) {
    // Read before looking for work: a change after it ends the wait.
    const std::uint32_t seen = work.changes.seen();
    if (work.stop) break;
    std::optional<Claim> claim = take_series(work, later);
    std::int64_t wait = 0;
    if (!claim) claim = help_lowest(work, wait);
    if (!claim) {
      if (work.all_taken() && work.busy.load() == 0) break;
      if (wait > 0) {
        // Until the lowest series is due, unless the work changes.
        std::this_thread::sleep_for(std::chrono::nanoseconds(std::min(wait, kLongestWait)));
      } else {
        work.changes.wait(seen);
      }
      continue;
    }
    if (!walker) {
      StopOnUnwind stop_on_unwind(work, 1);
      {
        std::lock_guard lock(work.mutex);
        if (!work.spare.empty()) {
          walker = std::move(work.spare.back());
          work.spare.pop_back();
        }
      }
      if (!walker) {
        walker = std::make_unique<LiveSeriesWalker>(rule);
        walker->keep_ends(options.final_balances);
      }
      stop_on_unwind.disarm();
    }
    // Alone, the task takes the later series up only once this one is
    // done: their marks are passed once each, sorted.
    const LiveSeriesWalker::FoundSeries& on_found =
        shared ? found : LiveSeriesWalker::FoundSeries{};
    if (claim->slot == kLater ? !solve_later(options, work, *walker, on_found, later, marks, done)
                              : !solve_claim(options, work, *walker, on_found, *claim, marks)) {
      break;
    }
    if (reports && work.states.load() - work.reported >= kStatesPerReport) {
      report_progress(work, progress);
    }
  }
  std::lock_guard lock(work.mutex);
  for (LiveSeries& series : done) work.keep(std::move(series));
  if (walker) work.spare.push_back(std::move(walker));
}

void explore(const LiveMoneyRule& rule, const LiveOddsOptions& options,
             const LiveOddsProgressFn& progress, Exploration& work, LiveChainSums* sums) {
  const double start = live_money_start(rule).balance;
  work.sums = sums;
  work.pending.insert({start, 0});
  work.found.insert({amount_bits(start), 0, 0}, 0);
  scout_series(rule, options.max_states, work);
  // Work too small to share stays on the calling thread: waking the others
  // and sharing the lock with them would cost more than it saves.
  const std::optional<std::uint64_t> count = count_before_work(rule, options, work);
  const std::uint64_t shared_from = rule.conservative ? kConservativeStatesToShare : kStatesToShare;
  const ForEachIndex& for_each = count && *count < shared_from && !options.share_small_work
                                     ? ForEachIndex{}
                                     : options.for_each;
  work.freeze();
  const std::thread::id caller = std::this_thread::get_id();
  const auto task = [&](std::size_t) {
    explore_task(rule, options, static_cast<bool>(for_each), progress, caller, work);
  };
  if (for_each) {
    for_each(kTasks, task);
  } else {
    task(0);
  }
  if (work.refused) refuse_too_many_states(options.max_states);
  work.pass_on();
  if (sums != nullptr && (!work.ready.empty() || work.passed.load() != work.scouted.size())) {
    throw std::logic_error("live odds: a series whose chance of starting is not known");
  }
  if (sums == nullptr) {
    for (auto& slot : work.slots) {
      const std::unique_ptr<LiveSeries> series(slot.exchange(nullptr));
      if (!series) throw std::logic_error("live odds: a series found and never solved");
      work.solved.push_back(std::move(*series));
    }
  }
  const std::uint64_t solved = work.solved_count.load();
  if (progress) progress({work.states.load(), solved, solved});
}

}  // namespace

LiveChain explore_live_chain(const LiveMoneyRule& rule, const LiveOddsOptions& options,
                             const LiveOddsProgressFn& progress) {
  Exploration work;
  explore(rule, options, progress, work, nullptr);
  LiveChain chain;
  chain.states = work.states;
  chain.series = std::move(work.solved);
  std::sort(chain.series.begin(), chain.series.end(), [](const LiveSeries& a, const LiveSeries& b) {
    return a.mark < b.mark || (a.mark == b.mark && a.first && !b.first);
  });
  for (std::size_t i = 0; i < chain.series.size(); ++i) {
    const LiveSeries& series = chain.series[i];
    chain.positions.insert({amount_bits(series.mark), 0, series.first ? 0u : 1u},
                           static_cast<std::uint32_t>(i));
  }
  return chain;
}

LiveOdds live_chain_odds(const LiveMoneyRule& rule, const LiveOddsOptions& options,
                         const LiveOddsProgressFn& progress) {
  LiveChainSums sums(rule);
  Exploration work;
  explore(rule, options, progress, work, &sums);
  return sums.odds(work.states);
}

LiveChainSums::LiveChainSums(const LiveMoneyRule& rule)
    : initial_balance_(rule.initial_balance),
      low_cents_(std::fabs(rule.initial_balance) < 1e13 ? std::llround(rule.initial_balance * 100)
                                                        : 0),
      floor_cents_(std::fabs(rule.initial_balance - rule.max_loss) < 1e13
                       ? std::llround((rule.initial_balance - rule.max_loss) * 100)
                       : 0) {}

double& LiveChainSums::reached_later(double mark) {
  // The marks are whole cents (see order_key) from the run's start up: up
  // to 2^21 cents above it (16 MB at most) they are held densely, beyond
  // by the table.
  if (std::fabs(mark) < 1e13) {
    const long long at = std::llround(mark * 100) - low_cents_;
    if (at >= 0 && at < (1LL << 21)) {
      const auto slot = static_cast<std::size_t>(at);
      if (slot >= by_cents_.size()) {
        by_cents_.resize(std::max(slot + 1, 2 * by_cents_.size()), 0.0);
      }
      return by_cents_[slot];
    }
  }
  const auto next = static_cast<std::uint32_t>(reached_.size());
  const auto [index, added] = starts_.insert({amount_bits(mark), 0, 1}, next);
  if (added) reached_.push_back(0.0);
  return reached_[index];
}

double& LiveChainSums::final_at(double balance) {
  // Whole cents too: from the loss floor up, 2^20 cents densely.
  if (std::fabs(balance) < 1e13) {
    const long long at = std::llround(balance * 100) - floor_cents_;
    if (at >= 0 && at < (1LL << 20)) {
      const auto slot = static_cast<std::size_t>(at);
      if (slot >= final_by_cents_.size()) {
        final_by_cents_.resize(std::max(slot + 1, 2 * final_by_cents_.size()),
                               BalanceChance{0.0, -1.0});
      }
      BalanceChance& final = final_by_cents_[slot];
      if (final.chance < 0) final = {balance, 0.0};
      return final.chance;
    }
  }
  const auto slot = static_cast<std::uint32_t>(odds_.final_balances.size());
  const auto [index, added] = finals_.insert({amount_bits(balance), 0, 0}, slot);
  if (added) odds_.final_balances.push_back({balance, 0.0});
  return odds_.final_balances[index].chance;
}

void LiveChainSums::pass_exits(std::span<const std::pair<double, double>> exits, double chance) {
  // By rising mark, so that their cents lie between those of the first and
  // the last: where both are held densely, so is every one, and the cents
  // of each are rounded without a call (llround's where a mark lies half a
  // cent off, which no mark of whole cents does).
  const double first = exits.empty() ? 0 : exits.front().first;
  const double last = exits.empty() ? 0 : exits.back().first;
  if (exits.empty() || !(std::fabs(first) < 1e13) || !(std::fabs(last) < 1e13) ||
      std::llround(first * 100) < low_cents_ ||
      std::llround(last * 100) - low_cents_ >= (1LL << 21)) {
    for (const auto& [mark, exit] : exits) reached_later(mark) += chance * exit;
    return;
  }
  reached_later(last);  // the room for the last, and so for every one
  const double low = static_cast<double>(low_cents_);
  for (const auto& [mark, exit] : exits) {
    const double cents = mark * 100;
    double whole = (cents + money_internal::kRoundingMagic) - money_internal::kRoundingMagic;
    if (std::fabs(cents - whole) == 0.5) whole = static_cast<double>(std::llround(cents));
    by_cents_[static_cast<std::size_t>(whole - low)] += chance * exit;
  }
}

void LiveChainSums::add(const LiveSeries& series) {
  // Every pass through the series but the last returns to its start.
  const double chance =
      (series.first ? start_reached_ : reached_later(series.mark)) / (1 - series.again);
  odds_.won += chance * series.won;
  odds_.lost += chance * series.lost;
  odds_.tied += chance * series.tied;
  odds_.table_limit += chance * series.table_limit;
  odds_.expected_final_balance += chance * series.balance;
  odds_.expected_rounds += chance * series.rounds;
  odds_.expected_staked += chance * series.staked;
  for (const auto& [balance, end] : series.ends) final_at(balance) += chance * end;
  pass_exits(series.exits, chance);
  if (series.largest_stake > odds_.largest_stake) {
    odds_.largest_stake = series.largest_stake;
    odds_.largest_level = series.largest_level;
  }
  ++odds_.series;
}

LiveOdds LiveChainSums::odds(std::uint64_t states) {
  LiveOdds odds = std::move(odds_);
  for (const BalanceChance& final : final_by_cents_) {
    if (final.chance >= 0) odds.final_balances.push_back(final);
  }
  std::sort(odds.final_balances.begin(), odds.final_balances.end(),
            [](const BalanceChance& a, const BalanceChance& b) { return a.balance < b.balance; });
  odds.expected_loss = initial_balance_ - odds.expected_final_balance;
  odds.states = states;
  return odds;
}

LiveOdds combine_live_chain(const LiveMoneyRule& rule, const LiveChain& chain) {
  LiveChainSums sums(rule);
  for (const LiveSeries& series : chain.series) sums.add(series);
  return sums.odds(chain.states);
}

}  // namespace orvanta::estimation_internal
