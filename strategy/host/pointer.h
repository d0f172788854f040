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

// A Pointer that forwards every call to a target Pointer, so that a test (or
// a decorator) overrides only the calls it changes. The target must outlive
// the wrapper.
class PointerWrapper : public Pointer {
 public:
  explicit PointerWrapper(Pointer& target) : target_(target) {}

  Pointer& target() const { return target_; }

  ScreenSize screen_size() override { return target_.screen_size(); }
  void move_to(double x, double y) override { target_.move_to(x, y); }
  void move_over(double x, double y, double seconds) override { target_.move_over(x, y, seconds); }
  void press() override { target_.press(); }
  void release() override { target_.release(); }
  void set_position(double x, double y) override { target_.set_position(x, y); }

 private:
  Pointer& target_;
};

}  // namespace orvanta

#endif  // ORVANTA_STRATEGY_HOST_POINTER_H_
