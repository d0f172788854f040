// The mouse-automation facility: the screen size and the pointer.
//
// Coordinates are real pixels; how they become whole pixels is the
// implementation's. Every failure is an exception.

#ifndef ORVANTA_STRATEGY_HOST_POINTER_H_
#define ORVANTA_STRATEGY_HOST_POINTER_H_

namespace orvanta {

struct ScreenSize {
  int width;
  int height;
};

class Pointer {
 public:
  virtual ~Pointer() = default;

  virtual ScreenSize screen_size() = 0;
  // Moves the pointer to (x, y) at once.
  virtual void move_to(double x, double y) = 0;
  // Moves the pointer to (x, y) over `seconds`, returning when it is there.
  virtual void move_over(double x, double y, double seconds) = 0;
  // Presses / releases the left button where the pointer stands.
  virtual void press() = 0;
  virtual void release() = 0;
  // Puts the pointer at (x, y) without a movement.
  virtual void set_position(double x, double y) = 0;
};

}  // namespace orvanta

#endif  // ORVANTA_STRATEGY_HOST_POINTER_H_
