/*
 * Checks the number printed in front of a listing piece: a table of cases compares the exact bytes
 * write_listing_line puts out, and a long count compares LineNumberText advanced in place with
 * snprintf.
 */
#include "listing/listing_line.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "fakes.h"

namespace zep {
namespace {

struct LineCase {
  bool numbers;
  std::int64_t number;
  std::string piece;
  std::string expected;
};

TEST(WriteListingLine, FormatsNumberAndPiece) {
  const LineCase cases[] = {
      {false, 7, "text\n", "text\n"},
      {true, 1, "text\n", "    1:  text\n"},
      {true, 62, "", "   62:  "},
      {true, 99999, "x\n", "99999:  x\n"},
      {true, 100000, "x\n", "100000:  x\n"},  // widens, never wraps
      {true, 32768, "x\n", "32768:  x\n"},
      {true, 3, std::string("a\0b\n", 4), std::string("    3:  a\0b\n", 12)},
  };
  for (const LineCase& c : cases) {
    testing::MemoryDestination destination;
    PrinterStream printer(destination);
    LineNumberText number(c.number);
    // A null number leaves the prefix out, so the 7 of the first case must not show in its output.
    write_listing_line(printer, c.numbers ? &number : nullptr, c.piece);
    printer.close();
    EXPECT_EQ(destination.bytes, c.expected) << c.number;
  }
}

// Counting up in place must give what formatting each number gives, across
// every carry and past the five columns.
TEST(LineNumberText, CountsUpAsFormattingWould) {
  LineNumberText counted(1);
  char expected[32];
  for (std::int64_t n = 1; n <= 1'000'001; ++n) {
    // The field pads to five columns and widens beyond them: 7 gets four spaces, 99999 none, and
    // 1000001 takes seven columns.
    std::snprintf(expected, sizeof expected, "%5lld:  ",
                  static_cast<long long>(n));
    ASSERT_EQ(counted.text(), expected) << n;
    ASSERT_EQ(LineNumberText(n).text(), expected) << n;
    counted.next();
  }
}

}  // namespace
}  // namespace zep
