// Streams of xoshiro256++ made to draw, at a chosen spin, a word that
// Lemire's bounded draw rejects: the word 0, whose low product 0 lies below
// 2^64 mod 37. A seeded stream draws one about once in 2^60 draws.

#ifndef ORVANTA_TESTS_FAKES_REJECTED_DRAWS_H_
#define ORVANTA_TESTS_FAKES_REJECTED_DRAWS_H_

#include <array>
#include <bit>
#include <cstdint>

namespace orvanta::test_support {

using StreamState = std::array<std::uint64_t, 4>;

// The state one step of xoshiro256++ before `after`: the step is a
// bijection, undone word by word.
inline StreamState step_back(const StreamState& after) {
  const std::uint64_t d_xor_b = std::rotr(after[3], 45);
  const std::uint64_t a = after[0] ^ d_xor_b;
  const std::uint64_t b_xor_c = after[1] ^ a;
  const std::uint64_t w = b_xor_c ^ (after[2] ^ a);  // b ^ (b << 17)
  const std::uint64_t b = w ^ (w << 17) ^ (w << 34) ^ (w << 51);
  return {a, b, b_xor_c ^ b, d_xor_b ^ b};
}

// A stream whose draw number `spin` (from 1) is the word 0: a state whose
// next word is 0 (its first and last words 0, the others from `stream`),
// stepped back spin - 1 times.
inline StreamState stream_rejecting_at(int spin, StreamState stream) {
  stream[0] = 0;
  stream[3] = 0;
  stream[1] |= 1;  // a state of xoshiro256++ is never all zero
  for (int step = 1; step < spin; ++step) stream = step_back(stream);
  return stream;
}

}  // namespace orvanta::test_support

#endif  // ORVANTA_TESTS_FAKES_REJECTED_DRAWS_H_
