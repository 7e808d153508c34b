#include "listing/line_number.h"

#include <gtest/gtest.h>

#include <cstdio>


namespace zep {
namespace {

TEST(LineNumberText, FormatsTheNumber) {
  const std::pair<std::int64_t, const char*> cases[] = {
      {1, "    1:  "},     {62, "   62:  "},    {99999, "99999:  "},
      {32768, "32768:  "}, {100000, "100000:  "},  // widens, never wraps
  };
  for (const auto& [number, text] : cases)
    EXPECT_EQ(LineNumberText(number).text(), text) << number;
}

// Counting up in place must give what formatting each number gives, across
// every carry and past the five columns.
TEST(LineNumberText, CountsUpAsFormattingWould) {
  LineNumberText counted(1);
  char expected[32];
  for (std::int64_t n = 1; n <= 1'000'001; ++n) {
    std::snprintf(expected, sizeof expected, "%5lld:  ",
                  static_cast<long long>(n));
    ASSERT_EQ(counted.text(), expected) << n;
    ASSERT_EQ(LineNumberText(n).text(), expected) << n;
    counted.next();
  }
}

}  // namespace
}  // namespace zep
