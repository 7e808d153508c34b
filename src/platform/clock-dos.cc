#include "platform/os.h"
#include "platform/platform-dos.h"

namespace zep::os {
namespace {

// A time in seconds since 1970 as a date and time: DOS keeps no time zone,
// so the instant is taken as the clock's own time.
LocalDateTime civil_time(std::int64_t seconds) {
  if (seconds < 0)
    return LocalDateTime{1970, 1, 1, 0, 0};
  // Up to the year 9999 a day's number fits in 32 bits.
  const std::uint64_t whole = static_cast<std::uint64_t>(seconds);
  const std::uint32_t days = static_cast<std::uint32_t>(whole / 86400);
  const int minute_of_day =
      static_cast<int>((whole - std::uint64_t{days} * 86400) / 60);
  // Days to a date in the proleptic Gregorian calendar, by eras of 400
  // years that start on 1 March.
  const std::uint32_t z = days + 719468;
  const std::uint32_t era = z / 146097;
  const std::uint32_t day_of_era = z - era * 146097;
  const std::uint32_t year_of_era =
      (day_of_era - day_of_era / 1460 + day_of_era / 36524 -
       day_of_era / 146096) / 365;
  const std::uint32_t day_of_year =
      day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const std::uint32_t mp = (5 * day_of_year + 2) / 153;
  const int day = static_cast<int>(day_of_year - (153 * mp + 2) / 5 + 1);
  const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  const int year =
      static_cast<int>(year_of_era + era * 400 + (month <= 2 ? 1 : 0));
  return LocalDateTime{year, month, day, minute_of_day / 60,
                       minute_of_day % 60};
}

class DosClock : public Clock {
 public:
  explicit DosClock(std::optional<std::int64_t> fixed) : fixed_(fixed) {}

  LocalDateTime now() override {
    if (fixed_)
      return civil_time(*fixed_);
    // The date again after the time: a run across midnight takes both
    // from the new day.
    dos::Registers date, time, again;
    date.eax = again.eax = 0x2A00;
    time.eax = 0x2C00;
    dos::call(date);
    dos::call(time);
    dos::call(again);
    if (again.edx != date.edx) {
      date = again;
      dos::call(time);
    }
    return LocalDateTime{static_cast<int>(date.ecx & 0xFFFF),
                         static_cast<int>((date.edx >> 8) & 0xFF),
                         static_cast<int>(date.edx & 0xFF),
                         static_cast<int>((time.ecx >> 8) & 0xFF),
                         static_cast<int>(time.ecx & 0xFF)};
  }

 private:
  std::optional<std::int64_t> fixed_;
};

}  // namespace

std::unique_ptr<Clock> make_clock(std::optional<std::int64_t> fixed_time) {
  return std::make_unique<DosClock>(fixed_time);
}

}  // namespace zep::os
