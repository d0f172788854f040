// The index of the live chain's states: an open-addressing table from a
// key of two words and a tag (the exact bits of a balance and of a stake,
// and a Level, or a mark and whether its series is the run's own start) to
// the index under which the chain keeps it.
//
// Cleared in O(1) through a generation stamp, as the exact odds' state
// index (state_index.h), since one table serves series after series. Not
// safe for concurrent use: each walk holds tables of its own.

#ifndef ORVANTA_STRATEGY_ESTIMATION_INTERNAL_LIVE_STATE_INDEX_H_
#define ORVANTA_STRATEGY_ESTIMATION_INTERNAL_LIVE_STATE_INDEX_H_

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "strategy/rules/splitmix64.h"

namespace orvanta::estimation_internal {

// The bits that name an amount in a key: -0 and +0 are the same amount.
inline std::uint64_t amount_bits(double x) { return std::bit_cast<std::uint64_t>(x + 0.0); }

struct LiveKey {
  std::uint64_t first;
  std::uint64_t second;
  std::uint32_t tag;

  bool operator==(const LiveKey&) const = default;
};

class LiveStateIndex {
 public:
  static constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();

  LiveStateIndex() : slots_(kInitialSlots) {}

  void clear() {
    size_ = 0;
    if (++generation_ == 0) {
      std::fill(slots_.begin(), slots_.end(), Slot{});
      generation_ = 1;
    }
  }

  std::uint32_t find(const LiveKey& key) const {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t at = hash(key) & mask;; at = (at + 1) & mask) {
      const Slot& slot = slots_[at];
      if (slot.generation != generation_) return kNone;
      if (slot.key == key) return slot.index;
    }
  }

  // The index stored for the key, and whether it was added now with
  // `index`.
  std::pair<std::uint32_t, bool> insert(const LiveKey& key, std::uint32_t index) {
    if (2 * (size_ + 1) > slots_.size()) grow();
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t at = hash(key) & mask;; at = (at + 1) & mask) {
      Slot& slot = slots_[at];
      if (slot.generation != generation_) {
        slot = {key, index, generation_};
        ++size_;
        return {index, true};
      }
      if (slot.key == key) return {slot.index, false};
    }
  }

  std::size_t size() const { return size_; }
  std::size_t bytes() const { return slots_.capacity() * sizeof(Slot); }

 private:
  static constexpr std::size_t kInitialSlots = 256;  // a power of two, as every size after

  struct Slot {
    LiveKey key{};
    std::uint32_t index = 0;
    std::uint32_t generation = 0;  // current generation: in use
  };

  // Neighbouring amounts differ in their low bits only: splitmix64's
  // finaliser spreads them over the whole word.
  static std::size_t hash(const LiveKey& key) {
    return static_cast<std::size_t>(
        splitmix64_mix(key.first ^ splitmix64_mix(key.second ^ (std::uint64_t{key.tag} << 40))));
  }

  void grow() {
    std::vector<Slot> old(slots_.size() * 2);
    old.swap(slots_);
    const std::uint32_t live = generation_;
    generation_ = 1;
    size_ = 0;
    for (const Slot& slot : old) {
      if (slot.generation == live) insert(slot.key, slot.index);
    }
  }

  std::vector<Slot> slots_;
  std::size_t size_ = 0;
  std::uint32_t generation_ = 1;
};

}  // namespace orvanta::estimation_internal

#endif  // ORVANTA_STRATEGY_ESTIMATION_INTERNAL_LIVE_STATE_INDEX_H_
