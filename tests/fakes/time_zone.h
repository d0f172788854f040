// The process's time zone set to a POSIX TZ text ("UTC0", "CET-1") while a
// ScopedTimeZone lives, as a test of local times needs it; the zone before
// comes back after.

#ifndef ORVANTA_TESTS_FAKES_TIME_ZONE_H_
#define ORVANTA_TESTS_FAKES_TIME_ZONE_H_

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace orvanta::test_support {

class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const std::string& zone) {
    if (const char* before = std::getenv("TZ")) before_ = before;
    set(zone);
  }
  ~ScopedTimeZone() {
    if (before_) {
      set(*before_);
    } else {
      unset();
    }
  }
  ScopedTimeZone(const ScopedTimeZone&) = delete;
  ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

 private:
  static void set(const std::string& zone) {
#ifdef _WIN32
    _putenv_s("TZ", zone.c_str());
    _tzset();
#else
    setenv("TZ", zone.c_str(), 1);
    tzset();
#endif
  }
  static void unset() {
#ifdef _WIN32
    _putenv_s("TZ", "");
    _tzset();
#else
    unsetenv("TZ");
    tzset();
#endif
  }

  std::optional<std::string> before_;
};

}  // namespace orvanta::test_support

#endif  // ORVANTA_TESTS_FAKES_TIME_ZONE_H_
