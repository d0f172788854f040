// The exact odds' state index on its own: keys that collide, growth, and a
// clear that must forget every key, also once its generation stamp wraps.

#include "strategy/estimation/internal/state_index.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>

namespace orvanta::estimation_internal {
namespace {

// Every key in one probe chain: the worst a hash can do.
struct OneSlot {
  std::size_t operator()(std::uint64_t, std::uint16_t) const { return 7; }
};

// Neighbouring balances in neighbouring slots.
struct Plain {
  std::size_t operator()(std::uint64_t bits, std::uint16_t level) const {
    return static_cast<std::size_t>(bits + level);
  }
};

TEST(StateIndex, KeepsEveryKeyThroughCollisionsAndGrowth) {
  StateIndex<OneSlot> index;
  constexpr std::uint32_t kKeys = 1500;  // past the first slots, so it grows
  for (std::uint32_t i = 0; i < kKeys; ++i) {
    // The same bits at two levels are two keys.
    const auto [stored, added] = index.insert(i / 2, static_cast<std::uint16_t>(i % 2), i);
    ASSERT_TRUE(added) << "key " << i;
    ASSERT_EQ(stored, i);
  }
  EXPECT_EQ(index.size(), kKeys);
  for (std::uint32_t i = 0; i < kKeys; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(index.find(i / 2, static_cast<std::uint16_t>(i % 2)), i);
    const auto [stored, added] = index.insert(i / 2, static_cast<std::uint16_t>(i % 2), 0);
    EXPECT_FALSE(added);
    EXPECT_EQ(stored, i);
  }
  EXPECT_EQ(index.find(kKeys, 0), StateIndex<OneSlot>::kNone);
  EXPECT_EQ(index.find(0, 2), StateIndex<OneSlot>::kNone);
}

TEST(StateIndex, ClearForgetsEveryKeyAlsoWhenItsStampWraps) {
  StateIndex<Plain> index;
  index.insert(3, 1, 42);
  // More clears than a 16-bit stamp counts: the key must stay gone when the
  // stamp comes round to the one it was stored with.
  for (int clears = 1; clears <= 70'000; ++clears) {
    index.clear();
    if (index.find(3, 1) != StateIndex<Plain>::kNone) {
      FAIL() << "the key is found again after " << clears << " clears";
    }
  }
  EXPECT_EQ(index.size(), 0u);
  EXPECT_TRUE(index.insert(3, 1, 7).second);
  EXPECT_EQ(index.find(3, 1), 7u);
}

}  // namespace
}  // namespace orvanta::estimation_internal
