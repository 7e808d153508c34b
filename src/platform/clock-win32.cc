/*
 * Tells the local time, either as Windows reports it or worked out from a fixed time in seconds
 * since 1970; both ways end in a SYSTEMTIME that is cut down to the minute.
 */
#include <windows.h>

#include "platform/platform-win32.h"

namespace zep::os {
namespace {

LocalDateTime from_system_time(const SYSTEMTIME& t) {
  return LocalDateTime{t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute};
}

// A time in seconds since 1970 as local time, by the zone's rules for that
// date (summer time included).
LocalDateTime local_time_at(std::int64_t seconds) {
  constexpr std::int64_t kEpochIn100ns = 116444736000000000LL;  // 1601 to 1970
  // FILETIME counts steps of 100 ns from 1601, so second 1 becomes 116444736010000000, split below
  // into its low and high 32 bits.
  std::int64_t ticks = kEpochIn100ns + seconds * 10000000LL;
  FILETIME utc{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
  SYSTEMTIME utc_time{}, local{};
  // A time before 1601 makes ticks negative and, like a failed conversion, gives the start of
  // 1970.
  if (ticks < 0 || !::FileTimeToSystemTime(&utc, &utc_time) ||
      !::SystemTimeToTzSpecificLocalTime(nullptr, &utc_time, &local))
    return LocalDateTime{1970, 1, 1, 0, 0};
  return from_system_time(local);
}

class WindowsClock : public Clock {
 public:
  explicit WindowsClock(std::optional<std::int64_t> fixed) : fixed_(fixed) {}

  LocalDateTime now() override {
    if (fixed_)
      return local_time_at(*fixed_);
    SYSTEMTIME local{};
    ::GetLocalTime(&local);
    return from_system_time(local);
  }

 private:
  std::optional<std::int64_t> fixed_;
};

}  // namespace

std::unique_ptr<Clock> make_clock(std::optional<std::int64_t> fixed_time) {
  return std::make_unique<WindowsClock>(fixed_time);
}

}  // namespace zep::os
