/*
 * Checks which texts count as a number of seconds, from 0 to the last second of the year 9999, and
 * the reason given for refusing the others.
 */
#include "util/source_date_epoch.h"

#include <gtest/gtest.h>

namespace zep {
namespace {

TEST(SourceDateEpoch, Parses) {
  EXPECT_EQ(parse_source_date_epoch("0"), 0);
  EXPECT_EQ(parse_source_date_epoch("636802740"), 636802740);
  EXPECT_EQ(parse_source_date_epoch("253402300799"), 253402300799);
  // 253402300800 is one past the largest value taken above; the last text would not fit in 64
  // bits.
  for (const char* bad : {"", "-1", "+5", " 5", "5 ", "1.5", "12abc", "x",
                          "253402300800", "99999999999999999999999"})
    EXPECT_FALSE(parse_source_date_epoch(bad)) << bad;
}

// A lone "-" has no digits, so it is not called negative. A number too long for 64 bits gets the
// same reason as one a single second too late.
TEST(SourceDateEpoch, SaysWhyItIsRefused) {
  struct Case {
    const char* text;
    const char* problem;
  } const cases[] = {
      {"-1", "a negative number of seconds"},
      {"-9223372036854775808", "a negative number of seconds"},
      {"253402300800", "past the end of the year 9999"},
      {"99999999999999999999999", "past the end of the year 9999"},
      {"1.5", "not a whole number of seconds"},
      {"-", "not a whole number of seconds"},
      {"", "not a whole number of seconds"},
      {" 5", "not a whole number of seconds"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(source_date_epoch_problem(c.text), c.problem) << c.text;
}

}  // namespace
}  // namespace zep
