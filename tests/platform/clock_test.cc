#include "platform/clock.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace zep {
namespace {

TEST(SourceDateEpoch, Parses) {
  EXPECT_EQ(parse_source_date_epoch("0"), 0);
  EXPECT_EQ(parse_source_date_epoch("636802740"), 636802740);
  EXPECT_EQ(parse_source_date_epoch("253402300799"), 253402300799);
  for (const char* bad : {"", "-1", "+5", " 5", "5 ", "1.5", "12abc", "x",
                          "253402300800", "99999999999999999999999"})
    EXPECT_FALSE(parse_source_date_epoch(bad)) << bad;
}

TEST(SystemClock, FixedInstantInLocalTime) {
  ::setenv("TZ", "UTC", 1);
  // 1990-03-07 09:05:40 UTC
  LocalDateTime t = make_system_clock(636800740)->now();
  EXPECT_EQ(t.year, 1990);
  EXPECT_EQ(t.month, 3);
  EXPECT_EQ(t.day, 7);
  EXPECT_EQ(t.hour, 9);
  EXPECT_EQ(t.minute, 5);
  ::setenv("TZ", "EST5", 1);
  EXPECT_EQ(make_system_clock(636800740)->now().hour, 4);
}

}  // namespace
}  // namespace zep
