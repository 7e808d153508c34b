/*
 * Checks the header line at the top of a listing page in two ways. One helper captures the raw
 * bytes written for a name, page and fixed time, and they are compared exactly. The other sends
 * those bytes, after the job set-up, through the preview interpreter and counts the rows the
 * glyphs land on, which shows whether the line wrapped. Shortening a name is a separate step that
 * comes before writing the header.
 */
#include "listing/page_header.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "fakes.h"
#include "preview/escp_interpreter.h"
#include "printer/escp.h"

namespace zep {
namespace {

std::string header(std::string_view name, std::int64_t page,
                   LocalDateTime when, int* clock_reads = nullptr) {
  testing::MemoryDestination destination;
  testing::FixedClock clock(when);
  PrinterStream printer(destination);
  write_page_header(printer, name, page, clock);
  // Closed before the bytes are read, so that the result is the finished output.
  printer.close();
  if (clock_reads)
    *clock_reads = clock.reads;
  return destination.bytes;
}

TEST(PageHeader, FirstPageHasDateAndTime) {
  int reads = 0;
  // The hour is padded to two places, so 9:05 follows three spaces and 14:30 two.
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
  // The writer does not shorten: a caller that needs one line must pass the name through
  // page_header_name first.
  EXPECT_EQ(header(name, 2, {}), name + "\t\t\t\t\t\t\t\tpage 2\n\n");
}


// The header line as the printer lays it out, after zep's set-up sequence
// (margin 5, elite): the rows of its glyphs, one per printed line.
std::set<int> header_rows(std::string_view name, std::int64_t page,
                          Pitch pitch = Pitch::elite) {
  testing::MemoryDestination destination;
  testing::FixedClock clock({2026, 12, 31, 23, 59});  // the longest date
  PrinterStream printer(destination);
  send_job_setup(printer, {.pitch = pitch});
  write_page_header(printer, name, page, clock);
  printer.close();
  preview::EscpInterpreter interpreter;
  interpreter.feed(destination.bytes);
  std::set<int> rows;
  const std::vector<preview::Form> forms = interpreter.forms();
  // Glyphs on one line share a y, and the set keeps each y once, so its size is the number of
  // printed lines.
  for (const preview::PlacedGlyph& glyph : forms.at(0).glyphs)
    rows.insert(glyph.y);
  return rows;
}

TEST(PageHeader, LongNamesAreShortenedToFitTheLine) {
  const std::string long_name = "/var/log/nginx/access.log.2026-12-22";
  // Three dots and the last 16 bytes make 19. In the UTF-8 case below, the last 16 bytes would
  // start inside the two-byte character, so only the 15 after it are kept.
  EXPECT_EQ(page_header_name(long_name, kHeaderNameColumns), "...s.log.2026-12-22");
  EXPECT_EQ(page_header_name(long_name, kHeaderNameColumns).size(), 19u);
  EXPECT_EQ(page_header_name("report.txt", kHeaderNameColumns), "report.txt");
  std::string fits(19, 'n');
  EXPECT_EQ(page_header_name(fits, kHeaderNameColumns), fits);
  // A UTF-8 character is never cut in two.
  EXPECT_EQ(page_header_name(std::string(10, 'x') + "\xc3\xa9" +
                             std::string(15, 'y'),
                             kHeaderNameColumns),
            "..." + std::string(15, 'y'));

  // Names up to 19 pass unchanged and longer ones come back cut. Page 1 is used because only its
  // header carries the date.
  for (std::size_t length = 1; length <= 80; ++length) {
    std::string shown = page_header_name(std::string(length, 'n'),
                                          kHeaderNameColumns);
    EXPECT_EQ(header_rows(shown, 1).size(), 1u) << length << " columns";
  }
  // One column more and the printer wraps the line.
  EXPECT_EQ(header_rows(std::string(20, 'n'), 1).size(), 2u);
}

}  // namespace
}  // namespace zep
