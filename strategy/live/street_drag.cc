/*
 * Turns two street positions into screen points with a linear formula and plays one mouse drag
 * between them through the caller's Pointer and Clock. Both operations apply the same casino and
 * table test before they touch the pointer. The drag reads the screen size once, so its two ends
 * and the closing position share one scale.
 */
#include "strategy/live/street_drag.h"

#include <cmath>
#include <stdexcept>

namespace orvanta {

namespace {

constexpr double kReferenceWidth = 1366;
constexpr double kReferenceHeight = 768;
constexpr double kFirstStreetX = 415;
constexpr double kStreetSpacing = 48.7272;
constexpr double kStreetRowY = 610;

constexpr double kSettleSeconds = 1;
constexpr double kHoldSeconds = 0.2;
constexpr double kLongDragSeconds = 1;
constexpr double kShortDragSeconds = 0.5;
constexpr double kLongDragPositions = 4;

// Each product is formed before the division by the reference size.
double street_x(double position, double width) {
  // Position 4 on a screen 2732 wide gives (415 + 3 * 48.7272) * 2732 / 1366 = 1122.3632.
  return (kFirstStreetX + (position - 1) * kStreetSpacing) * width / kReferenceWidth;
}

double row_y(double height) { return kStreetRowY * height / kReferenceHeight; }

}  // namespace

bool is_drag_table(std::string_view casino, std::string_view table) {
  const bool known_casino = casino == "BCGame" || casino == "Shuffle" || casino == "Stake_com";
  const bool known_table =
      table == "BCGame Roulette" || table == "Immersive Roulette" || table == "Instant Roulette";
  return known_casino && known_table;
}

void move_street(Pointer& pointer, Clock& clock, std::string_view casino, std::string_view table,
                 double n, double m) {
  if (!is_drag_table(casino, table)) return;
  // The table test comes first, so a NaN with an unknown table returns quietly instead of
  // throwing.
  if (!std::isfinite(n) || !std::isfinite(m)) {
    throw std::invalid_argument("move_street: street positions must be finite numbers");
  }
  const ScreenSize screen = pointer.screen_size();
  const double width = screen.width;
  const double height = screen.height;
  const double x1 = street_x(n, width);
  const double y1 = row_y(height);
  const double x2 = street_x(m, width);
  const double y2 = row_y(height);

  pointer.move_to(x1, y1);
  clock.sleep(kSettleSeconds);
  pointer.press();
  clock.sleep(kHoldSeconds);
  // The distance is counted in positions, not pixels, and direction does not matter: 1 to 5 and 5
  // to 1 take the long time, 1 to 4 the short one.
  pointer.move_over(x2, y2,
                    std::fabs(m - n) >= kLongDragPositions ? kLongDragSeconds : kShortDragSeconds);
  clock.sleep(kHoldSeconds);
  pointer.release();
  pointer.set_position(width / 2, height / 2);
}

void is_street_moved(Pointer& pointer, std::string_view casino, std::string_view table,
                     double /*n*/, double /*m*/) {
  if (is_drag_table(casino, table)) pointer.screen_size();
}

}  // namespace orvanta
