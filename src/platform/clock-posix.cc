/*
 * Tells the local time from the system clock, or from a fixed time in seconds since 1970 when one
 * was given.
 */
#include <time.h>

#include "platform/platform-posix.h"

namespace zep::os {
namespace {

class PosixClock : public Clock {
 public:
  explicit PosixClock(std::optional<std::int64_t> fixed) : fixed_(fixed) {}

  LocalDateTime now() override {
    time_t t = fixed_ ? static_cast<time_t>(*fixed_) : ::time(nullptr);
    struct tm local {};
    if (::localtime_r(&t, &local) == nullptr)
      return LocalDateTime{1970, 1, 1, 0, 0};
    // tm counts years from 1900 and months from 0, so 90 and 0 become 1990 and 1.
    return LocalDateTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                         local.tm_hour, local.tm_min};
  }

 private:
  std::optional<std::int64_t> fixed_;
};

}  // namespace

std::unique_ptr<Clock> make_clock(std::optional<std::int64_t> fixed_time) {
  ::tzset();
  return std::make_unique<PosixClock>(fixed_time);
}

}  // namespace zep::os
