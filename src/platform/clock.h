#ifndef ZEP_PLATFORM_CLOCK_H_
#define ZEP_PLATFORM_CLOCK_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

namespace zep {

// The local date and time, to the minute, as a page header shows it.
struct LocalDateTime {
  int year = 0;    // e.g. 1990
  int month = 0;   // 1-12
  int day = 0;     // 1-31
  int hour = 0;    // 0-23
  int minute = 0;  // 0-59
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual LocalDateTime now() = 0;
};

// SOURCE_DATE_EPOCH: a whole, non-negative number of seconds since the
// epoch, digits only, up to the end of the year 9999. Anything else gives
// nothing.
std::optional<std::int64_t> parse_source_date_epoch(std::string_view text);

// The system clock in local time (TZ applies); with `fixed_instant`, that
// instant stands in for the current time, so that output can be reproduced.
std::unique_ptr<Clock> make_system_clock(
    std::optional<std::int64_t> fixed_instant);

}  // namespace zep

#endif  // ZEP_PLATFORM_CLOCK_H_
