/*
 * Replays the given pockets in order; once they run out, each further spin throws and the position
 * stays put.
 */
#include "wheel/wheel.h"

#include <stdexcept>
#include <string>
#include <utility>

namespace orvanta::wheel {

double ScriptedSpins::spin_wheel() {
  if (next_ == pockets_.size()) {
    throw std::out_of_range("the given spins ran out after " + std::to_string(pockets_.size()) +
                            " spins");
  }
  return pockets_[next_++];
}

}  // namespace orvanta::wheel
