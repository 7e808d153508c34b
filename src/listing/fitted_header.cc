/*
 * Builds each header as one string, the name cut once at construction and the rest placed by
 * padding to columns, and sends it in one write.
 */
#include "listing/fitted_header.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace zep {
namespace {

constexpr std::string_view kMarker = "...";
constexpr std::size_t kGap = 2;             // spaces at least between parts
constexpr std::size_t kLongestDate = 17;    // "12/31/2026  23:59"
constexpr std::string_view kFirstPage = "page 1";

// Spaces up to `column`, or the gap when the line is there already.
void pad_to(std::string* line, std::size_t column) {
  // The larger of the two keeps the unsigned subtraction from wrapping; 9 bytes padded to column
  // 10 still get 2 spaces.
  line->append(std::max(column, line->size() + kGap) - line->size(), ' ');
}

}  // namespace

std::size_t fitted_header_name_columns(Pitch pitch) {
  return static_cast<std::size_t>(line_columns(pitch)) -
         (kGap + kLongestDate + kGap + kFirstPage.size());
}

std::string fitted_header_name(std::string_view name, std::size_t columns) {
  if (name.size() <= columns)
    return std::string(name);
  // Below 3 columns this would wrap; 10 columns keep 7 bytes, 3 from the start and 4 from the end.
  const std::size_t kept = columns - kMarker.size();
  const std::size_t head = kept / 2;
  std::string shown(name.substr(0, head));
  shown.append(kMarker);
  shown.append(name.substr(name.size() - (kept - head)));
  return shown;
}

FittedHeader::FittedHeader(std::string_view name, Pitch pitch)
    : name_(fitted_header_name(name, fitted_header_name_columns(pitch))),
      columns_(static_cast<std::size_t>(line_columns(pitch))) {}

void FittedHeader::write(PrinterStream& printer, std::int64_t page,
                         Clock& clock) const {
  std::string line = name_;
  if (page == 1) {
    const LocalDateTime now = clock.now();
    char date[64];
    const int size = std::snprintf(date, sizeof date, "%d/%d/%d  %2d:%02d",
                                   now.month, now.day, now.year, now.hour,
                                   now.minute);
    // On an 80-column line the date follows column 31, or column 55 after the longest name, 53, so
    // it ends by 72 and "page 1" still fits.
    pad_to(&line, (columns_ - kLongestDate) / 2);
    line.append(date, static_cast<std::size_t>(size));
  }
  std::string number = "page ";
  number.append(std::to_string(page));
  // The min stops a number longer than the line from wrapping the column.
  pad_to(&line, columns_ - std::min(columns_, number.size()));
  line.append(number);
  line.append("\n\n");
  printer.write(line);
}

}  // namespace zep
