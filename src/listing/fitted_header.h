#ifndef ZEP_LISTING_FITTED_HEADER_H_
#define ZEP_LISTING_FITTED_HEADER_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/clock.h"
#include "printer/escp.h"
#include "printer/printer_stream.h"

namespace zep {

// The page header of a listing fitted to the paper, for the driver routes:
// the name at the margin, page 1's date and time in the middle of the line
// (after the name when the name reaches it), and "page N" ending in the
// line's last column; then a blank line. They are placed by column, in
// spaces: the printer keeps its tab stops every 0.8 inch whatever the
// pitch, and eight of them after the name (the command's later pages)
// leave an elite line room for a name of 9 columns only.
//
// The name is shown whole when page 1's line holds it with the longest
// date; a longer one keeps its start and its end around "...", the same on
// every page. Its bytes are the printer's characters, one column each.
class FittedHeader {
 public:
  FittedHeader(std::string_view name, Pitch pitch);

  // The name as every page shows it.
  const std::string& name() const { return name_; }
  // The two lines of `page`, the clock read for page 1 only.
  void write(PrinterStream& printer, std::int64_t page, Clock& clock) const;

 private:
  std::string name_;
  std::size_t columns_;  // of the print line
};

// The most columns a name may take at `pitch`: page 1's line less the
// longest date and time, "page 1" and the spaces between them.
std::size_t fitted_header_name_columns(Pitch pitch);

// `name` as it fits `columns` (at least 5): whole, or its first and last
// bytes around "...", the end given the odd byte, since a file's end (its
// date, its number, its extension) tells it from its neighbours best.
std::string fitted_header_name(std::string_view name, std::size_t columns);

}  // namespace zep

#endif  // ZEP_LISTING_FITTED_HEADER_H_
