/*
 * Expands a seed into generator state, and replays a given list of pockets in order.
 */
#include "simhost/wheel.h"

#include <stdexcept>
#include <string>
#include <utility>

namespace orvanta::simhost {

namespace {

std::uint64_t splitmix64(std::uint64_t& state) {
  std::uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

}  // namespace

Xoshiro256pp::Xoshiro256pp(std::uint64_t seed) {
  for (auto& word : s_) word = splitmix64(seed);
}

double ScriptedSpins::spin_wheel() {
  // Checked before next_ moves, so a refused spin leaves spins_drawn() at the list's size and
  // later calls throw too.
  if (next_ == pockets_.size()) {
    throw std::out_of_range("the given spins ran out after " + std::to_string(pockets_.size()) +
                            " spins");
  }
  return pockets_[next_++];
}

}  // namespace orvanta::simhost
