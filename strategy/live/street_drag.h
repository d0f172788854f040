// The street drag: one mouse drag along the row of street bets of three
// outside parties' tables, from street position n to street position m
// (positions counted from 1, left to right), and its companion
// is_street_moved.
//
// The layout is known by fixed points on a 1366 x 768 reference screen,
// scaled to the actual screen: position 1 at x = 415, each further position
// 48.7272 to the right, the row at y = 610. Only the casinos "BCGame",
// "Shuffle" and "Stake_com" with the tables "BCGame Roulette", "Immersive
// Roulette" and "Instant Roulette" qualify (any pair of the two lists);
// other values make both operations do nothing.

#ifndef ORVANTA_STRATEGY_LIVE_STREET_DRAG_H_
#define ORVANTA_STRATEGY_LIVE_STREET_DRAG_H_

#include <string_view>

#include "strategy/host/clock.h"
#include "strategy/host/pointer.h"

namespace orvanta {

// Whether the drag knows the layout of this casino's table.
bool is_drag_table(std::string_view casino, std::string_view table);

// For a known table: the pointer to the point of position n at once, 1 s,
// press, 0.2 s, a move to the point of position m over 1 s when |m - n| >= 4
// and over 0.5 s otherwise, 0.2 s, release, and the pointer set to the
// middle of the screen. Throws std::invalid_argument before any move when
// n or m is not finite; pointer failures pass through.
void move_street(Pointer& pointer, Clock& clock, std::string_view casino, std::string_view table,
                 double n, double m);

// For a known table it looks up the screen size; it never moves anything.
void is_street_moved(Pointer& pointer, std::string_view casino, std::string_view table, double n,
                     double m);

}  // namespace orvanta

#endif  // ORVANTA_STRATEGY_LIVE_STREET_DRAG_H_
