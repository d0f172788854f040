// The bet that the simulated run, the live chain and their odds play: the
// ten streets from 4 to 33 on the single-zero wheel. A spin lands on one of
// 37 pockets (0 to 36), each as likely as any other, and wins when its
// pocket lies on one of those streets.

#ifndef ORVANTA_STRATEGY_RULES_TEN_STREET_BET_H_
#define ORVANTA_STRATEGY_RULES_TEN_STREET_BET_H_

namespace orvanta {

inline constexpr int kPockets = 37;

// The winning pockets: kFirstWinningPocket to kLastWinningPocket.
inline constexpr int kFirstWinningPocket = 4;
inline constexpr int kLastWinningPocket = 33;
inline constexpr int kWinningPockets = kLastWinningPocket - kFirstWinningPocket + 1;

// The chances of one spin.
inline constexpr double kWinChance = static_cast<double>(kWinningPockets) / kPockets;
inline constexpr double kLossChance = static_cast<double>(kPockets - kWinningPockets) / kPockets;

// Whether a spin's pocket wins. Both comparisons are made (no branch
// between them), as the hot loops want; a pocket may be an integer or a
// double with a whole value, as the host hands it over.
template <class Pocket>
constexpr bool is_winning_pocket(Pocket pocket) {
  return (pocket >= kFirstWinningPocket) & (pocket <= kLastWinningPocket);
}

}  // namespace orvanta

#endif  // ORVANTA_STRATEGY_RULES_TEN_STREET_BET_H_
