#include "listing/fitted_header.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "fakes.h"
#include "preview/escp_interpreter.h"
#include "printer/escp.h"

namespace zep {
namespace {

std::string digits(std::size_t n) {
  std::string text;
  for (std::size_t i = 0; i < n; ++i)
    text += static_cast<char>('0' + i % 10);
  return text;
}

std::string header_bytes(const FittedHeader& header, std::int64_t page,
                         LocalDateTime when = {2026, 12, 31, 23, 59}) {
  testing::MemoryDestination destination;
  testing::FixedClock clock(when);
  PrinterStream printer(destination);
  header.write(printer, page, clock);
  printer.close();
  return destination.bytes;
}

// The header's first line as the printer lays it out after a driver job's
// set-up at `pitch` (the PC437 table selected): its glyphs by printed row.
std::map<int, std::vector<preview::PlacedGlyph>> drawn(
    const FittedHeader& header, std::int64_t page, Pitch pitch) {
  testing::MemoryDestination destination;
  testing::FixedClock clock({2026, 12, 31, 23, 59});  // the longest date
  PrinterStream printer(destination);
  send_job_setup(printer, {.pitch = pitch});
  printer.write(escp::kGraphicsTable);
  header.write(printer, page, clock);
  printer.close();
  preview::EscpInterpreter interpreter;
  interpreter.feed(destination.bytes);
  std::map<int, std::vector<preview::PlacedGlyph>> rows;
  const std::vector<preview::Form> forms = interpreter.forms();
  for (const preview::PlacedGlyph& glyph : forms.at(0).glyphs)
    rows[glyph.y].push_back(glyph);
  return rows;
}

// Page 1's line at elite, byte for byte: the name at the margin, the date
// in the middle of the 90 columns, the number in the last ones; a later
// page's number in the same place.
TEST(FittedHeader, PartsStandByColumn) {
  const FittedHeader header("a.txt", Pitch::elite);
  EXPECT_EQ(header_bytes(header, 1, {1990, 3, 7, 9, 5}),
            "a.txt" + std::string(31, ' ') + "3/7/1990   9:05" +
                std::string(33, ' ') + "page 1\n\n");
  EXPECT_EQ(header_bytes(header, 12),
            "a.txt" + std::string(78, ' ') + "page 12\n\n");
  // A name that reaches the middle pushes the date on, two spaces after.
  const FittedHeader reaching(digits(40), Pitch::elite);
  EXPECT_EQ(header_bytes(reaching, 1),
            digits(40) + "  12/31/2026  23:59" + std::string(25, ' ') +
                "page 1\n\n");
}

struct NameCase {
  const char* name;
  std::string file_name;
  Pitch pitch;
  std::string shown;
};

// Names of every kind at each pitch: whole wherever page 1's line holds
// them (48 columns at pica, 63 at elite, 101 condensed), else their first
// and last bytes around "...". Each byte is one of the printer's
// characters: code page 437's letters above 0x7F are kept like any other.
TEST(FittedHeader, NamesAreWholeWhereTheLineHoldsThem) {
  const std::string maerz = "\x9a" "bersicht M\x84rz.txt";
  const std::string report = "maintenance-report-2026.txt";
  const std::string path = "/var/log/nginx/access.log.2026-12-22";
  const std::string accents = std::string(30, '\x82') + std::string(40, 'y');
  const NameCase cases[] = {
      {"short_pica", "a.txt", Pitch::pica, "a.txt"},
      {"short_condensed", "a.txt", Pitch::condensed_pica, "a.txt"},
      {"pc437_pica", maerz, Pitch::pica, maerz},
      {"pc437_elite", maerz, Pitch::elite, maerz},
      {"long_pica", report, Pitch::pica, report},
      {"long_elite", report, Pitch::elite, report},
      {"path_elite", path, Pitch::elite, path},
      {"exactly_fitting_pica", digits(48), Pitch::pica, digits(48)},
      {"exactly_fitting_elite", digits(63), Pitch::elite, digits(63)},
      {"exactly_fitting_condensed", digits(101), Pitch::condensed_pica,
       digits(101)},
      {"exactly_fitting_condensed_elite", digits(123), Pitch::condensed_elite,
       digits(123)},
      {"one_too_long_pica", digits(49), Pitch::pica,
       digits(22) + "..." + digits(49).substr(26)},
      {"one_too_long_elite", digits(64), Pitch::elite,
       digits(30) + "..." + digits(64).substr(34)},
      {"one_too_long_condensed", digits(102), Pitch::condensed_pica,
       digits(49) + "..." + digits(102).substr(53)},
      {"very_long_pica", path + path, Pitch::pica,
       "/var/log/nginx/access....x/access.log.2026-12-22"},
      {"pc437_cut_in_its_letters", accents, Pitch::pica,
       std::string(22, '\x82') + "..." + std::string(23, 'y')},
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.name);
    const FittedHeader header(c.file_name, c.pitch);
    EXPECT_EQ(header.name(), c.shown);
    EXPECT_LE(header.name().size(), fitted_header_name_columns(c.pitch));
    const int line_end =
        escp::kMargin + line_columns(c.pitch) * character_width(c.pitch);
    for (std::int64_t page :
         {std::int64_t{1}, std::int64_t{2}, std::int64_t{99999},
          std::numeric_limits<std::int64_t>::max()}) {
      SCOPED_TRACE(page);
      const auto rows = drawn(header, page, c.pitch);
      // One printed line, the number's last glyph in the line's last
      // column: the printer never wrapped it.
      ASSERT_EQ(rows.size(), 1u);
      const std::vector<preview::PlacedGlyph>& line = rows.begin()->second;
      EXPECT_EQ(line.front().x, escp::kMargin);
      EXPECT_EQ(line.back().x + line.back().width, line_end);
      EXPECT_EQ(line.back().ch, U'0' + static_cast<char32_t>(page % 10));
    }
  }
}

}  // namespace
}  // namespace zep
