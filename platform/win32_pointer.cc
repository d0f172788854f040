// The pointer on Windows (see win32_pointer.h).

#include "platform/win32_pointer.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>

#include "platform/system_clock.h"
#include "platform/system_pointer.h"
#include "platform/windows.h"

namespace orvanta {

namespace {

// A movement over a time is a straight line in steps of this length; the
// system takes mouse input about as often.
constexpr double kStepSeconds = 0.01;
constexpr double kMaxSteps = 1e6;
constexpr double kMaxCoordinate = 1e6;

[[noreturn]] void refused(const std::string& what) {
  throw std::runtime_error(what + " failed (Windows error " + std::to_string(GetLastError()) + ")");
}

long to_pixel(double value, const char* axis) {
  if (!std::isfinite(value) || std::fabs(value) > kMaxCoordinate) {
    throw std::invalid_argument(std::string("pointer ") + axis +
                                " must be a finite number of pixels within a million, got " +
                                std::to_string(value));
  }
  return std::lround(value);
}

int system_metric(int index, const char* name) {
  const int value = GetSystemMetrics(index);
  if (value == 0) refused(std::string("GetSystemMetrics(") + name + ")");
  return value;
}

// SendInput's absolute coordinates run from 0 to 65535 over the virtual
// desktop; the system maps them back with a rounding down, so the smallest
// value that maps to the pixel is taken.
LONG to_absolute(long pixel, int origin, int extent) {
  const long long offset = std::clamp<long long>(pixel - origin, 0, extent - 1);
  return static_cast<LONG>((offset * 65536 + extent - 1) / extent);
}

void send_mouse_input(DWORD flags, LONG dx, LONG dy, const char* what) {
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dx = dx;
  input.mi.dy = dy;
  input.mi.dwFlags = flags;
  // SendInput reports a refusal by inserting nothing, not always with an
  // error code.
  if (SendInput(1, &input, sizeof(INPUT)) != 1) refused(std::string("SendInput (") + what + ")");
}

class Win32Pointer final : public Pointer {
 public:
  explicit Win32Pointer(Clock& clock) : clock_(clock) {}

  ScreenSize screen_size() override {
    return {system_metric(SM_CXSCREEN, "SM_CXSCREEN"), system_metric(SM_CYSCREEN, "SM_CYSCREEN")};
  }

  void move_to(double x, double y) override { move_to_pixel(to_pixel(x, "x"), to_pixel(y, "y")); }

  void move_over(double x, double y, double seconds) override {
    const long target_x = to_pixel(x, "x");
    const long target_y = to_pixel(y, "y");
    if (!std::isfinite(seconds)) {
      throw std::invalid_argument("a pointer movement must last a finite number of seconds, got " +
                                  std::to_string(seconds));
    }
    if (seconds <= 0) {
      move_to_pixel(target_x, target_y);
      return;
    }
    POINT start;
    if (!GetCursorPos(&start)) refused("GetCursorPos");
    const double steps = std::min(std::ceil(seconds / kStepSeconds), kMaxSteps);
    // Each step waits until its own moment on the clock, so that the
    // movement takes its time even when sleeps last longer than asked.
    const double started = clock_.now();
    for (double step = 1; step <= steps; ++step) {
      const double fraction = step / steps;
      clock_.sleep(started + seconds * fraction - clock_.now());
      move_to_pixel(std::lround(static_cast<double>(start.x) +
                                static_cast<double>(target_x - start.x) * fraction),
                    std::lround(static_cast<double>(start.y) +
                                static_cast<double>(target_y - start.y) * fraction));
    }
  }

  void press() override { send_button(true); }
  void release() override { send_button(false); }

  void set_position(double x, double y) override {
    if (!SetCursorPos(static_cast<int>(to_pixel(x, "x")), static_cast<int>(to_pixel(y, "y")))) {
      refused("SetCursorPos");
    }
  }

 private:
  static void move_to_pixel(long x, long y) {
    const LONG dx = to_absolute(x, GetSystemMetrics(SM_XVIRTUALSCREEN),
                                system_metric(SM_CXVIRTUALSCREEN, "SM_CXVIRTUALSCREEN"));
    const LONG dy = to_absolute(y, GetSystemMetrics(SM_YVIRTUALSCREEN),
                                system_metric(SM_CYVIRTUALSCREEN, "SM_CYVIRTUALSCREEN"));
    send_mouse_input(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_VIRTUALDESK, dx, dy,
                     "move");
  }

  // SendInput names physical buttons; with the buttons swapped for a
  // left-handed user, the primary ("left") button is the physical right one.
  static void send_button(bool down) {
    const bool swapped = GetSystemMetrics(SM_SWAPBUTTON) != 0;
    const DWORD flag = swapped ? (down ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_RIGHTUP)
                               : (down ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP);
    send_mouse_input(flag, 0, 0, down ? "press" : "release");
  }

  Clock& clock_;
};

}  // namespace

Pointer& system_pointer() {
  static Win32Pointer pointer(system_clock());
  return pointer;
}

std::unique_ptr<Pointer> make_win32_pointer(Clock& clock) {
  return std::make_unique<Win32Pointer>(clock);
}

}  // namespace orvanta
