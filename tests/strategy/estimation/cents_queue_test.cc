// The bucket queue of the live chain's walk on its own: the least key
// first, the items of one key in the order pushed, a walk that pushes above
// what it took, and a queue emptied with items left or reset to a wider
// range that forgets them all.

#include "strategy/estimation/internal/cents_queue.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <stdexcept>
#include <utility>
#include <vector>

namespace orvanta::estimation_internal {
namespace {

// The items (key, order pushed) of a walk that takes the least key and
// pushes a few items above it each time, against a stable reference.
TEST(CentsQueue, TakesTheLeastKeyWithItsItemsInTheOrderPushed) {
  constexpr std::int64_t kLow = -700;  // below zero: the keys are offsets from it
  constexpr std::int64_t kHigh = 9000;
  CentsQueue<std::pair<std::int64_t, int>> queue;
  ASSERT_TRUE(queue.reset(kLow, kHigh));
  std::multimap<std::int64_t, int> expected;  // keeps the order of equal keys
  std::mt19937 random(7);
  int pushed = 0;
  const auto push = [&](std::int64_t key) {
    queue.push(key, {key, pushed});
    expected.emplace(key, pushed);
    ++pushed;
  };
  // Keys close together, so that many are pushed more than once.
  for (int i = 0; i < 200; ++i) push(kLow + static_cast<std::int64_t>(random() % 300));
  std::vector<std::pair<std::int64_t, int>> out;
  std::int64_t last = kLow - 1;
  while (!queue.empty()) {
    const std::int64_t key = queue.take_least(out);
    ASSERT_FALSE(out.empty());
    ASSERT_EQ(out.front().first, key);
    ASSERT_GT(key, last);
    last = key;
    const auto [from, to] = expected.equal_range(key);
    std::vector<std::pair<std::int64_t, int>> want;
    for (auto it = from; it != to; ++it) want.push_back(*it);
    expected.erase(from, to);
    ASSERT_EQ(out, want) << "key " << key;
    // Above the key taken, up to 70 cents (a word's bits and the next).
    for (int k = 0; k < 2 && pushed < 3000; ++k) {
      const std::int64_t next = key + 1 + static_cast<std::int64_t>(random() % 70);
      if (next <= kHigh) push(next);
    }
  }
  EXPECT_TRUE(expected.empty());
  EXPECT_GT(pushed, 2000);
}

TEST(CentsQueue, ForgetsWhatWasLeftWhenClearedOrReset) {
  CentsQueue<int> queue;
  ASSERT_TRUE(queue.reset(0, 1000));
  for (int key : {5, 64, 700, 1000, 5}) queue.push(key, key);
  queue.clear();
  EXPECT_TRUE(queue.empty());
  queue.push(700, 1);
  std::vector<int> out;
  queue.take_least(out);
  EXPECT_EQ(out, std::vector<int>{1});
  EXPECT_TRUE(queue.empty());

  // Items left, then a range wide enough to be allocated anew, then the
  // first range again: no bucket remembers an item.
  for (int key : {3, 999}) queue.push(key, key);
  ASSERT_TRUE(queue.reset(0, 100'000));
  EXPECT_TRUE(queue.empty());
  queue.push(99'999, 2);
  queue.push(3, 3);
  ASSERT_TRUE(queue.reset(0, 1000));
  queue.push(999, 4);
  queue.take_least(out);
  EXPECT_EQ(out, std::vector<int>{4});
  EXPECT_TRUE(queue.empty());
}

TEST(CentsQueue, RefusesARangeTooWideAndAKeyOutsideItsRange) {
  CentsQueue<int> queue;
  EXPECT_FALSE(queue.reset(0, CentsQueue<int>::kMostKeys));
  EXPECT_FALSE(queue.reset(10, 9));
  ASSERT_TRUE(queue.reset(100, 100 + CentsQueue<int>::kMostKeys - 1));
  ASSERT_TRUE(queue.reset(100, 200));
  EXPECT_THROW(queue.push(99, 0), std::logic_error);
  EXPECT_THROW(queue.push(201, 0), std::logic_error);
  queue.push(200, 0);
  EXPECT_FALSE(queue.empty());
}

}  // namespace
}  // namespace orvanta::estimation_internal
