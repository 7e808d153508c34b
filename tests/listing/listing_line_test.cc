#include "listing/listing_line.h"

#include <gtest/gtest.h>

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
    write_listing_line(printer, c.numbers, c.number, c.piece);
    printer.close();
    EXPECT_EQ(destination.bytes, c.expected) << c.number;
  }
}

}  // namespace
}  // namespace zep
