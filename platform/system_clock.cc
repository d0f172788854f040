/*
 * Implements Clock with the standard library's wall time, blocking sleeps and local date, through
 * one stateless shared object.
 */
#include "platform/system_clock.h"

#include <chrono>
#include <ctime>
#include <thread>

namespace orvanta {

namespace {

class SystemClock final : public Clock {
 public:
  double now() override {
    const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration<double>(since_epoch).count();
  }

  void sleep(double seconds) override {
    // A wait of zero or less returns at once, as for a moment already past.
    if (seconds > 0) std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  }

  LocalDate today() override {
    const std::time_t t = std::time(nullptr);
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &t);
#else
    localtime_r(&t, &local);
#endif
    // tm counts years from 1900 and months from 0: 124 and 0 become 2024 and 1.
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
  }
};

}  // namespace

Clock& system_clock() {
  static SystemClock clock;
  return clock;
}

}  // namespace orvanta
