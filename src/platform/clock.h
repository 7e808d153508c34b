#ifndef ZEP_PLATFORM_CLOCK_H_
#define ZEP_PLATFORM_CLOCK_H_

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

}  // namespace zep

#endif  // ZEP_PLATFORM_CLOCK_H_
