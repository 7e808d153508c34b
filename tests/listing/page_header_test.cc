#include "listing/page_header.h"

#include <gtest/gtest.h>

#include "fakes.h"

namespace zep {
namespace {

std::string header(std::string_view name, std::int64_t page,
                   LocalDateTime when, int* clock_reads = nullptr) {
  testing::MemoryDestination destination;
  testing::FixedClock clock(when);
  PrinterStream printer(destination);
  write_page_header(printer, name, page, clock);
  printer.close();
  if (clock_reads)
    *clock_reads = clock.reads;
  return destination.bytes;
}

TEST(PageHeader, FirstPageHasDateAndTime) {
  int reads = 0;
  EXPECT_EQ(header("A.TXT", 1, {1990, 3, 7, 9, 5}, &reads),
            "A.TXT\t\t\t3/7/1990   9:05\t\t\tpage 1\n\n");
  EXPECT_EQ(reads, 1);
  EXPECT_EQ(header("A.TXT", 1, {1990, 12, 31, 14, 30}),
            "A.TXT\t\t\t12/31/1990  14:30\t\t\tpage 1\n\n");
  EXPECT_EQ(header("A.TXT", 1, {2026, 1, 2, 0, 0}),
            "A.TXT\t\t\t1/2/2026   0:00\t\t\tpage 1\n\n");
}

TEST(PageHeader, LaterPagesHaveNumberOnly) {
  int reads = 0;
  EXPECT_EQ(header("A.TXT", 12, {1990, 3, 7, 9, 5}, &reads),
            "A.TXT\t\t\t\t\t\t\t\tpage 12\n\n");
  EXPECT_EQ(reads, 0) << "the clock is read for page 1 only";
  EXPECT_EQ(header("sub/b.txt", 40000, {}),
            "sub/b.txt\t\t\t\t\t\t\t\tpage 40000\n\n");
}

TEST(PageHeader, LongNameIsWrittenWhole) {
  std::string name(300, 'n');
  EXPECT_EQ(header(name, 2, {}), name + "\t\t\t\t\t\t\t\tpage 2\n\n");
}

}  // namespace
}  // namespace zep
