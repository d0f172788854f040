// A queue of items by a whole number key in a range known ahead, for a
// walk that takes the least key and never pushes below it afterwards: a
// bucket for each key of the range (a list through a pool of nodes) and
// a bit for each bucket in use, found by the next bit set. Pushing is
// constant time; taking costs the buckets passed over, 64 to a word.
//
// Items of one key come out in the order they were pushed, as they do from
// a radix heap: a walk that sums them in that order gets the same sums
// from either queue.
//
// The buckets are allocated zeroed and only the pages that keys reach are
// ever written: a wide range that a walk uses little of holds little
// memory.

#ifndef ORVANTA_STRATEGY_ESTIMATION_INTERNAL_CENTS_QUEUE_H_
#define ORVANTA_STRATEGY_ESTIMATION_INTERNAL_CENTS_QUEUE_H_

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <new>
#include <stdexcept>
#include <vector>

namespace orvanta::estimation_internal {

template <class T>
class CentsQueue {
 public:
  // The widest range of keys taken: 2^24 keys, 64 MB of buckets at most,
  // of which only the pages a walk reaches are resident.
  static constexpr std::int64_t kMostKeys = std::int64_t{1} << 24;

  // Empties the queue for keys from `low` to `high`; false where the range
  // is wider than kMostKeys (the queue is then empty and takes no key).
  bool reset(std::int64_t low, std::int64_t high) {
    clear();
    if (!(high >= low && high - low < kMostKeys)) {
      keys_ = 0;
      return false;
    }
    low_ = low;
    keys_ = static_cast<std::size_t>(high - low + 1);
    if (keys_ > capacity_) {
      capacity_ = std::max(keys_, 2 * capacity_);
      words_count_ = (capacity_ + 63) / 64;
      // Every bucket is empty between walks: a fresh zeroed block (whose
      // pages the system maps only once written) replaces the smaller one.
      heads_ = zeroed<std::uint32_t>(capacity_);
      words_ = zeroed<std::uint64_t>(words_count_);
    }
    return true;
  }

  bool empty() const { return size_ == 0; }

  // Empties the queue, keeping its range.
  void clear() {
    if (size_ != 0) {
      for (std::size_t w = low_word_; w <= high_word_; ++w) {
        for (std::uint64_t bits = words_[w]; bits != 0; bits &= bits - 1) {
          heads_[w * 64 + static_cast<std::size_t>(std::countr_zero(bits))] = 0;
        }
        words_[w] = 0;
      }
    }
    nodes_.clear();
    size_ = 0;
    low_word_ = std::numeric_limits<std::size_t>::max();
    high_word_ = 0;
  }

  void push(std::int64_t key, const T& item) {
    const auto at = static_cast<std::uint64_t>(key - low_);
    if (at >= keys_) throw std::logic_error("live odds: a balance outside its series' range");
    const auto node = static_cast<std::uint32_t>(nodes_.size());
    nodes_.push_back({item, heads_[at]});
    heads_[at] = node + 1;
    const std::size_t word = at / 64;
    words_[word] |= std::uint64_t{1} << (at % 64);
    low_word_ = std::min(low_word_, word);
    high_word_ = std::max(high_word_, word);
    ++size_;
  }

  // Moves the items of the least key into `out`, in the order pushed, and
  // returns the key. Not when empty.
  std::int64_t take_least(std::vector<T>& out) {
    std::size_t word = low_word_;
    while (words_[word] == 0) ++word;
    low_word_ = word;
    const std::uint64_t bits = words_[word];
    const std::size_t at = word * 64 + static_cast<std::size_t>(std::countr_zero(bits));
    words_[word] = bits & (bits - 1);
    out.clear();
    // The list runs from the last pushed to the first.
    for (std::uint32_t node = heads_[at]; node != 0; node = nodes_[node - 1].next) {
      out.push_back(nodes_[node - 1].item);
    }
    heads_[at] = 0;
    std::reverse(out.begin(), out.end());
    size_ -= out.size();
    if (size_ == 0) clear();
    return low_ + static_cast<std::int64_t>(at);
  }

 private:
  struct Node {
    T item;
    std::uint32_t next;  // the node pushed before it to the same key, plus one; 0: none
  };
  struct Free {
    void operator()(void* block) const { std::free(block); }
  };
  template <class Word>
  static std::unique_ptr<Word[], Free> zeroed(std::size_t count) {
    void* block = std::calloc(count, sizeof(Word));
    if (block == nullptr) throw std::bad_alloc();
    return std::unique_ptr<Word[], Free>(static_cast<Word*>(block));
  }

  std::int64_t low_ = 0;
  std::size_t keys_ = 0;      // in the range
  std::size_t capacity_ = 0;  // buckets allocated
  std::size_t words_count_ = 0;
  std::unique_ptr<std::uint32_t[], Free> heads_;  // by key - low_: the last node pushed, plus one
  std::unique_ptr<std::uint64_t[], Free> words_;  // a bit for each bucket in use
  std::vector<Node> nodes_;
  std::size_t size_ = 0;
  std::size_t low_word_ = std::numeric_limits<std::size_t>::max();  // no word below is in use
  std::size_t high_word_ = 0;                                       // nor above, when not empty
};

}  // namespace orvanta::estimation_internal

#endif  // ORVANTA_STRATEGY_ESTIMATION_INTERNAL_CENTS_QUEUE_H_
