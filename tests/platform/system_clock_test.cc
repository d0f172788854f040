// The machine's clock: today's local date, field by field.

#include "platform/system_clock.h"

#include <gtest/gtest.h>

#include <ctime>

#ifdef _WIN32
#include "platform/windows.h"
#endif

namespace orvanta {
namespace {

struct Date {
  int year, month, day;
  friend bool operator==(const Date&, const Date&) = default;
};

// Today from a second source: the system's own local time on Windows, the
// C library's local time elsewhere.
Date reference_today() {
#ifdef _WIN32
  SYSTEMTIME now;
  GetLocalTime(&now);
  return {now.wYear, now.wMonth, now.wDay};
#else
  const std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
#endif
}

TEST(SystemClock, TodayIsTheLocalDate) {
  // Read the reference on both sides, in case midnight passes in between.
  const Date before = reference_today();
  const LocalDate today = system_clock().today();
  const Date after = reference_today();
  const Date got{today.year, today.month, today.day};
  EXPECT_TRUE(got == before || got == after)
      << got.year << "-" << got.month << "-" << got.day << ", want " << before.year << "-"
      << before.month << "-" << before.day;
}

}  // namespace
}  // namespace orvanta
