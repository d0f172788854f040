// The thread pool: every index once, on any number of threads, and a
// task's exception back on the calling thread.

#include "parallel/thread_pool.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <vector>

namespace orvanta::parallel {
namespace {

using ::testing::StrEq;
using ::testing::ThrowsMessage;

TEST(ThreadPool, CallsEveryIndexOnce) {
  for (const unsigned threads : {1u, 2u, 7u}) {
    SCOPED_TRACE(threads);
    ThreadPool pool(threads);
    EXPECT_EQ(pool.threads(), threads);
    for (const std::size_t count : {std::size_t{0}, std::size_t{1}, std::size_t{1000}}) {
      std::vector<std::atomic<int>> calls(count);
      pool.for_each(count, [&](std::size_t i) { calls[i].fetch_add(1); });
      for (std::size_t i = 0; i < count; ++i) ASSERT_EQ(calls[i].load(), 1) << i;
    }
  }
}

TEST(ThreadPool, RethrowsTheLowestIndexThrownAndStaysUsable) {
  ThreadPool pool(4);
  // Index 0 is the first taken and always throws; 3 may or may not begin.
  EXPECT_THAT(
      [&] {
        pool.for_each(100, [](std::size_t i) {
          if (i == 0 || i == 3) throw std::out_of_range("index " + std::to_string(i));
        });
      },
      ThrowsMessage<std::out_of_range>(StrEq("index 0")));
  std::atomic<int> calls = 0;
  pool.for_each(10, [&](std::size_t) { ++calls; });
  EXPECT_EQ(calls.load(), 10);
}

TEST(ThreadPool, AllCoresByDefault) {
  ThreadPool pool;
  EXPECT_EQ(pool.threads(), all_cores());
}

}  // namespace
}  // namespace orvanta::parallel
