/*
 * Checks that the clock turns a fixed epoch second into local time by the TZ in force: hour 9
 * under UTC becomes 4 under EST5.
 */
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace zep {
namespace {

TEST(SystemClock, FixedInstantInLocalTime) {
  ::setenv("TZ", "UTC", 1);
  // 1990-03-07 09:05:40 UTC
  StopRequest stop;
  LocalDateTime t = make_platform({false, 636800740}, stop)->clock().now();
  EXPECT_EQ(t.year, 1990);
  EXPECT_EQ(t.month, 3);
  EXPECT_EQ(t.day, 7);
  EXPECT_EQ(t.hour, 9);
  EXPECT_EQ(t.minute, 5);
  ::setenv("TZ", "EST5", 1);
  EXPECT_EQ(make_platform({false, 636800740}, stop)->clock().now().hour, 4);
}

}  // namespace
}  // namespace zep
