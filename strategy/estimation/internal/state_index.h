// The index of the exact odds' states: an open-addressing table from a
// state's key (the exact bits of its balance, and its Level) to the index
// under which the computation keeps it.
//
// A table is cleared once per series and the series are many, so clearing
// is O(1), through a generation stamp. The table spreads its keys with
// `Hash`, a callable std::size_t(std::uint64_t bits, std::uint16_t level)
// that the exact odds pick: neighbouring balances differ in their low bits
// only, which it must spread over the whole word. Not safe for concurrent
// use: each walk holds tables of its own.

#ifndef ORVANTA_STRATEGY_ESTIMATION_INTERNAL_STATE_INDEX_H_
#define ORVANTA_STRATEGY_ESTIMATION_INTERNAL_STATE_INDEX_H_

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

namespace orvanta::estimation_internal {

template <typename Hash>
class StateIndex {
 public:
  // What find answers for a key that the table does not hold.
  static constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();

  StateIndex() : slots_(kInitialSlots) {}

  // Forgets every key; the memory stays with the table.
  void clear() {
    size_ = 0;
    if (++generation_ == 0) {
      std::fill(slots_.begin(), slots_.end(), Slot{});
      generation_ = 1;
    }
  }

  // The index stored for the key, or kNone.
  std::uint32_t find(std::uint64_t bits, std::uint16_t level) const {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t at = Hash{}(bits, level) & mask;; at = (at + 1) & mask) {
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
    for (std::size_t at = Hash{}(bits, level) & mask;; at = (at + 1) & mask) {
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
  // The memory the table holds.
  std::size_t bytes() const { return slots_.capacity() * sizeof(Slot); }

 private:
  static constexpr std::size_t kInitialSlots = 1024;  // a power of two, as every size after

  struct Slot {
    std::uint64_t bits = 0;
    std::uint32_t index = 0;
    std::uint16_t level = 0;
    std::uint16_t generation = 0;  // current generation: in use
  };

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

}  // namespace orvanta::estimation_internal

#endif  // ORVANTA_STRATEGY_ESTIMATION_INTERNAL_STATE_INDEX_H_
